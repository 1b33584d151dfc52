// Filling a chart from records. Each record gives, for each values item i,
// one point: its category label (the category fields' texts on lines of
// their own), its series (keyed by the series fields' texts, titled by them
// joined with " - ") and the value of values item i's field. An item whose
// field the data set lacks (the "measures" item among them) reads as values
// item i's caption, so that several values items make a category or a
// series each. Categories are sorted, and ordered by their labels; a
// series is found again by its key whatever records lie between.
#include "reports/rendering/md_graph_chart.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/data/data_set.h"
#include "platform/text/ansi_case.h"
#include "reports/items/graphs/md_graph_layout.h"
#include "reports/items/graphs/md_graph_setup.h"
#include "reports/rendering/md_cell_value.h"

namespace kuv::Reports {

namespace {

// The characters of an ordering prefix before a value's own text.
constexpr size_t kGraphOrderingPrefix = 11;

struct TLabelFields {
  std::vector<TMDCustomDataItem*> Items;
  std::vector<TField*> Fields;  // nullptr where the data set has no such field
};

TLabelFields GraphFieldsOf(TMDDataItemList& list, TDataSet& dataSet) {
  TLabelFields fields;
  for (int i = 0; i < list.Count(); ++i) {
    fields.Items.push_back(list.Item(i));
    fields.Fields.push_back(dataSet.FindField(list.Item(i)->ResultFieldName));
  }
  return fields;
}

// Each field's text, or the values item's caption for a missing one, each
// followed by the separator; the last one dropped unless keepLast.
std::string GraphLabel(const TLabelFields& fields, TMDCustomDataItem& valuesItem, const std::string& separator,
                  bool keepLast) {
  std::string label;
  for (size_t f = 0; f < fields.Fields.size(); ++f) {
    TField* field = fields.Fields[f];
    std::string text = field ? FieldText(*field, fields.Items[f]->GetDisplayFormat()) : valuesItem.GetCaption();
    if (field && fields.Items[f]->GetExprInfo().HasOrdering) text.erase(0, std::min(text.size(), kGraphOrderingPrefix));
    label += text + separator;
  }
  if (!keepLast && !label.empty()) label.erase(label.size() - separator.size());
  return label;
}

struct TGraphCategoryLess {
  bool operator()(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b) < 0; }
};
struct TGraphSeriesKeyLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareTextAscii(a, b) < 0; }
};

class TGraphFiller {
 public:
  TGraphFiller(Charts::TChart& chart, TMDGraphLayout& graph, TDataSet& dataSet,
               const std::function<void(TDataSet&)>& recordAdvanced)
      : chart_(chart), graph_(graph), dataSet_(dataSet), recordAdvanced_(recordAdvanced),
        series_(GraphFieldsOf(graph.GetSeries(), dataSet)), categories_(GraphFieldsOf(graph.GetCategories(), dataSet)),
        values_(GraphFieldsOf(graph.GetValues(), dataSet)) {}

  void Fill() {
    std::set<std::string, TGraphCategoryLess> categories;
    EachRecord([&](size_t i) { categories.insert(CategoryLabel(i)); });
    categoryList_.assign(categories.begin(), categories.end());
    EachRecord([&](size_t i) { AddPoint(i); });
    if (current_) current_->EndUpdate();
  }

 private:
  TMDCustomDataItem& ValuesItem(size_t i) const { return *values_.Items[i]; }
  std::string CategoryLabel(size_t i) const { return GraphLabel(categories_, ValuesItem(i), "\r", false); }

  // Runs step(i) for each values item of each record, from the first.
  template <class TStep>
  void EachRecord(TStep step) {
    dataSet_.First();
    while (!dataSet_.Eof()) {
      for (size_t i = 0; i < values_.Items.size(); ++i) step(i);
      dataSet_.Next();
      recordAdvanced_(dataSet_);
    }
  }

  // The series of the record's key: the current one, one met before, or a new one.
  Charts::TChartSeries* SeriesFor(size_t i) {
    const std::string key = GraphLabel(series_, ValuesItem(i), "\t", true);
    if (started_ && SameTextAscii(key, currentKey_)) return current_;
    if (current_) current_->EndUpdate();
    started_ = true;
    currentKey_ = key;
    auto found = made_.find(key);
    current_ = found != made_.end() ? found->second : NewSeries(key, i);
    if (current_) current_->BeginUpdate();
    return current_;
  }

  Charts::TChartSeries* NewSeries(const std::string& key, size_t i) {
    Charts::TChartSeries* series = CreateChartSeries(chart_, graph_.SeriesType());
    if (series) {
      series->Marks.Visible = false;
      series->Title = GraphLabel(series_, ValuesItem(i), " - ", false);
    }
    made_[key] = series;
    return series;
  }

  void AddPoint(size_t i) {
    Charts::TChartSeries* series = SeriesFor(i);
    TField* value = values_.Fields[i];
    if (!series || !value) return;
    const std::string label = CategoryLabel(i);
    auto at = std::lower_bound(categoryList_.begin(), categoryList_.end(), label, TGraphCategoryLess());
    if (at == categoryList_.end() || AnsiCompareText(*at, label) != 0) return;
    series->AddValue(static_cast<double>(at - categoryList_.begin()), value->AsFloat(), label);
  }

  Charts::TChart& chart_;
  TMDGraphLayout& graph_;
  TDataSet& dataSet_;
  const std::function<void(TDataSet&)>& recordAdvanced_;
  TLabelFields series_, categories_, values_;
  std::vector<std::string> categoryList_;
  std::map<std::string, Charts::TChartSeries*, TGraphSeriesKeyLess> made_;
  Charts::TChartSeries* current_ = nullptr;
  std::string currentKey_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<Charts::TChart> FillGraphChart(TMDGraphLayout& graph, TDataSet& dataSet, int width, int height,
                                               const std::function<void(TDataSet&)>& recordAdvanced) {
  auto chart = std::make_unique<Charts::TChart>();
  chart->SetBounds(0, 0, width, height);
  TGraphFiller(*chart, graph, dataSet, recordAdvanced).Fill();
  ApplyChartTheme(*chart, graph.StyleName());
  SetupChartFromGraphLayout(*chart, graph);
  return chart;
}

}  // namespace kuv::Reports
