#pragma once
// The cube grids that dashboard items show. Each owns the cube it shows.
//
//   class                 display mode        list layout  legend mode  shown by
//   TMDODashMatrix        5 table             off          -            matrix items on a dashboard
//   TMDODashMatrixLight   5 table             on           0            KPI table; matrix items on a portal page
//   TMDODashMatrixGraph   0 automatic chart   on           1            matrix chart
//   TMDODashMatrixTitle   6 title tiles       on           1            matrix title item
// None shows totals.
#include <functional>
#include <memory>
#include <string>

#include "reports/dashboards/grid/cube_grid.h"

namespace kuv::Reports {

struct IMDPageItem;
class TMDPageLayout;

class TMDODashMatrix : public TkuvCubeGrid {
 public:
  TMDODashMatrix();
  ~TMDODashMatrix() override;

  // Takes the cube and shows it; the one shown before is detached and freed.
  void SetOwnedCube(std::unique_ptr<TkuvCube> cube);
  // Whether a column of any header area already shows the field.
  bool IsFieldOnAxes(const std::string& name) const;
  // The first page layout up the logical parent chain; nullptr when none.
  TMDPageLayout* GetPageLayout();
  // Asks the page (when there is one) to select the data area and its parent pages.
  void SelectInPage(IMDPageItem* dataArea);

  // The grid got the focus.
  std::function<void()> OnEnterGrid;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashMatrix");
    TkuvCubeGrid::AddClassNames(names);
  }
  void DoEnter() override;

 private:
  std::unique_ptr<TkuvCube> ownedCube_;
};

class TMDODashMatrixLight : public TMDODashMatrix {
 public:
  TMDODashMatrixLight();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashMatrixLight");
    TMDODashMatrix::AddClassNames(names);
  }
};

class TMDODashMatrixGraph : public TMDODashMatrix {
 public:
  TMDODashMatrixGraph();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashMatrixGraph");
    TMDODashMatrix::AddClassNames(names);
  }
};

class TMDODashMatrixTitle : public TMDODashMatrix {
 public:
  TMDODashMatrixTitle();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashMatrixTitle");
    TMDODashMatrix::AddClassNames(names);
  }
};

}  // namespace kuv::Reports
