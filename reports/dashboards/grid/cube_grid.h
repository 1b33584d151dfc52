#pragma once
// TkuvCubeGrid: the pivot grid over an in-memory cube. It owns two header
// panes and two windowless scroll bars, queries the cube through two views
// (MainView: the fields down to each axis's detail level, for the numbers;
// DetailView: every field, for the chart modes; its members are built when
// DetailViewAxis first serves them), sizes and places the panes
// and moves fields between areas. Binding, building and sizing need no
// window; painting happens when something paints the control.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/controls/custom_control.h"
#include "platform/graphics/cairo_dc.h"
#include "reports/dashboards/cube/dim_values.h"
#include "reports/dashboards/cube/view.h"
#include "reports/dashboards/grid/cell_cache.h"
#include "reports/dashboards/grid/cube_grid_axis.h"
#include "reports/dashboards/grid/cube_grid_content.h"
#include "reports/dashboards/grid/cube_grid_legend.h"
#include "reports/dashboards/grid/graphic_scroll_bar.h"
#include "reports/dashboards/grid/title_strip.h"

namespace kuv {

class TkuvCubeGrid : public TCustomControl {
 public:
  static constexpr int32_t kHeaderHeight = 21;
  static constexpr int32_t kListCellSize = 24;
  static constexpr uint8_t kTableMode = 5;
  static constexpr uint8_t kTitleMode = 6;

  TkuvCubeGrid();
  ~TkuvCubeGrid() override;

  // Deactivates first. The cube is not owned and must outlive the grid's activity.
  void SetCube(TkuvCube* cube);
  TkuvCube* Cube() const { return cube_; }
  bool Active() const { return active_; }
  void SetActive(bool value);
  // The redraw lock, nestable: while held the window does not redraw
  // (it stays invalid); the last EndUpdate invalidates all of it.
  void BeginUpdate();
  void EndUpdate();
  bool Redrawing() const { return redraw_; }
  // Rebinds and rebuilds everything.
  void Reload();
  void Rebind();
  void Rebuild();

  uint8_t DisplayMode() const { return display_mode_; }
  void SetDisplayMode(int mode);
  uint8_t ShowTotals() const { return show_totals_; }
  void SetShowTotals(uint8_t value);
  bool ListLayout() const { return list_layout_; }
  void SetListLayout(bool value);
  uint8_t Options() const { return options_; }
  // Bit 0: field buttons can be dragged; bit 2: the legend shows.
  void SetOptions(uint8_t value);
  uint8_t LegendMode() const { return legend_mode_; }
  // Hands the mode to the legend (1: compact).
  void SetLegendMode(uint8_t value);
  bool CompactMode() const { return compact_mode_; }
  void SetCompactMode(bool value) { compact_mode_ = value; }
  uint8_t ShowMeasureCaption() const { return show_measure_caption_; }
  void SetShowMeasureCaption(uint8_t value) { show_measure_caption_ = value; }
  const std::string& FilteredField() const { return filtered_field_; }
  void SetFilteredField(const std::string& name) { filtered_field_ = name; }
  TRect Margins;

  // Moves a field between areas (or out of all with no target): a measure
  // merged onto a measure column becomes one of its measures; a position
  // of -1 or past the end appends. The cursor and the update lock are
  // restored whatever happens.
  void MoveField(const std::string& name, TCubeGridAxisArea* source, bool merge, int position, int sourceIndex,
                 TCubeGridAxisArea* target);

  TCubeGridAxis& RowAxis() const { return *row_axis_; }
  TCubeGridAxis& ColumnAxis() const { return *column_axis_; }
  TkuvCubeGridContent& Content() const { return *content_; }
  TCubeGridLegend& Legend() const { return *legend_; }
  TkuvCubeGridContentTitle& ContentTitle() const { return *content_title_; }
  // Title mode: a tile for every row field that has none yet.
  void UpdateTitleItems();
  TGraphicScrollBar& HorzScrollBar() const { return *horz_scroll_bar_; }
  TGraphicScrollBar& VertScrollBar() const { return *vert_scroll_bar_; }
  TkuvView* MainView() const { return main_view_; }
  TkuvView* DetailView() const { return detail_view_; }
  TCellCache& CellCache() { return cell_cache_; }
  TTimer& HoverTimer() const { return *hover_timer_; }
  int32_t ScaleStripHeight() const { return scale_strip_height_; }
  void SetScaleStripHeight(int32_t value) { scale_strip_height_ = value; }
  // The field's distinct values in the main view with their selection state.
  std::unique_ptr<TkuvDimValues> GetFieldValues(const std::string& field) const;
  // Where the content (the cells) goes, in client coordinates.
  TRect ContentRect() const { return content_rect_; }

  virtual int32_t HeaderHeight() const { return compact_mode_ ? 0 : kHeaderHeight; }
  bool IsColumnSeries() const;
  // A chart (not a table) of a series across, with headers (not compact).
  bool IsSeriesChart() const;
  bool IsRowSeries() const;
  bool IsMatrixList() const { return display_mode_ == kTableMode && IsColumnSeries(); }
  bool IsTitleMode() const { return display_mode_ == kTitleMode; }
  bool IsRowMeasuresOnly() const;
  bool IsColumnMeasuresOnly() const;
  bool HasMultiplePoints() const;
  bool IsCompact() const { return compact_mode_; }

  void UpdateScrollBars();
  void RecalcCellSizes();
  void RecalcLayout();
  virtual void AdjustAxisSizes();
  void AdjustColumnAxisHeight();
  void SizesChanged();
  // Places the panes in the client area less the margins.
  void PlacePanes();
  // 1 first position, 2 one step back, 3 one forward, 4 last; on the vertical or horizontal bar.
  void ScrollRows(int request) { Scroll(*vert_scroll_bar_, request); }
  void ScrollColumns(int request) { Scroll(*horz_scroll_bar_, request); }
  // The grid font turned 90 degrees, 17 pixels high.
  const TCanvasFont& VerticalFont();
  IPainter* Painter();
  // The measure's position in the cube's fact list, -1 when it is none.
  int32_t FactIndex(const std::string& name) const;
  // The cube's caption of a field ("Símbolo <name> não encontrado" when it has none).
  std::string FieldCaption(const std::string& name) const;
  // What the last paint showed, in client coordinates (nullptr before a paint).
  TDeviceContext* BackBuffer() const { return back_buffer_.get(); }
  // Inverts the pixels of the back buffer along a horizontal or vertical
  // line (client coordinates, the end point left out) and shows them on the
  // window: drawing it twice restores them.
  void InvertLine(TPoint from, TPoint to);
  // Where captions are measured (a cairo context unless one was given).
  TDeviceContext& MeasureDC();
  void SetMeasureDC(std::unique_ptr<TDeviceContext> dc) { measure_dc_ = std::move(dc); }
  void Changed();
  // A mouse move over the grid or a header pane: hover effects until the cursor leaves.
  void NoteMouseMove();

  std::function<void(TkuvCubeGrid*, int)> OnDisplayModeChange;
  std::function<void(TkuvCubeGrid*)> OnChange;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TkuvCubeGrid");
    TCustomControl::AddClassNames(names);
  }
  void BoundsChanged() override;
  void PaintWindow(TDeviceContext& dc) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void WndProc(TMessage& message) override;
  // Painting goes through the back buffer, so nothing needs erasing first.
  void EraseBackground(TMessage& message) override { message.Result = 1; }
  void DoEnter() override { Invalidate(); }
  void DoExit() override { Invalidate(); }
  // Keys and characters go to the content; the Enter character is dropped there.
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;

 private:
  // WM_PAINT: the update rectangle is painted into the back buffer, then copied to the window.
  void PaintBuffered();
  void SizeBackBuffer();
  // The window's context with its origin at the client's top-left (nullptr: no surface).
  TDeviceContext* WindowDC();
  // The client's top-left on the window's surface.
  TPoint WindowOrigin() const;
  static void ViewChanged(void* grid, void* sender, int32_t arg);
  void BindAxis(TCubeGridAxis& pane, TkuvAxis& mainAxis, TkuvAxis& detailAxis);
  void FreeViews();
  void ScrollChanged();
  void Scroll(TGraphicScrollBar& bar, int request);
  void RefreshColumn(TCubeGridAxisColumn& column, bool measureColumn);
  void HoverTick();
  // The legend's dimension fields that neither axis of the detail view holds.
  std::vector<std::string> LegendDimensions() const;
  int32_t LegendWidth() const { return legend_->Visible() ? legend_->Width() : 0; }

  bool list_layout_ = false;
  std::unique_ptr<TGraphicScrollBar> horz_scroll_bar_;
  std::unique_ptr<TGraphicScrollBar> vert_scroll_bar_;
  int32_t scale_strip_height_ = 0;
  int32_t update_count_ = 0;
  std::unique_ptr<TCanvasFont> vertical_font_;
  std::unique_ptr<TCubeGridAxis> row_axis_;
  std::unique_ptr<TCubeGridAxis> column_axis_;
  std::unique_ptr<TkuvCubeGridContent> content_;
  std::unique_ptr<TCubeGridLegend> legend_;
  std::unique_ptr<TkuvCubeGridContentTitle> content_title_;
  uint8_t legend_mode_ = 0;
  TkuvCube* cube_ = nullptr;
  TkuvView* main_view_ = nullptr;
  TkuvView* detail_view_ = nullptr;
  bool active_ = false;
  TCellCache cell_cache_;
  uint8_t show_totals_ = 0;
  uint8_t display_mode_ = 0;
  std::string filtered_field_;
  uint8_t options_ = 3;
  bool compact_mode_ = false;
  uint8_t show_measure_caption_ = 1;
  std::unique_ptr<TTimer> hover_timer_;
  IntfPtr<IPainter> painter_;
  TRect content_rect_;
  std::unique_ptr<TDeviceContext> measure_dc_;
  std::unique_ptr<TCairoDC> back_buffer_;
  bool redraw_ = true;
};

}  // namespace kuv
