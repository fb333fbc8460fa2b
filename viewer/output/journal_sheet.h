// The journal view as the workbook export and the journal report read it: the tree's
// columns (caption, visible), its top-level rows with their records and cells, and the
// value lines below an event. TJournalRowsSheet serves it from the engine's rows, the
// same ones the window's tree shows.
#pragma once

#include <string>

#include "journal/journal_rows.h"
#include "model/event_data.h"

namespace kalmet {

class TJournalSheet {
 public:
  virtual ~TJournalSheet() = default;

  // Every column of the tree, shown or not.
  virtual int ColumnCount() const = 0;
  virtual bool ColumnVisible(int column) const = 0;
  // The caption as the tree holds it (one blank before the text).
  virtual std::string Caption(int column) const = 0;

  virtual int RowCount() const = 0;
  // The record of a top-level row; null for a row without one.
  virtual const TEventData* Record(int row) const = 0;
  virtual std::string Cell(int row, int column) const = 0;
  virtual int ChildCount(int row) const = 0;
  // Column 1 of a value line: "Name Text Ed".
  virtual std::string ChildText(int row, int child) const = 0;
};

// The tree has the time column and 19 value columns from the start; a measurement
// journal adds columns up to its 28. Those the layout does not caption are hidden.
inline constexpr int kJournalTreeColumns = 20;

class TJournalRowsSheet : public TJournalSheet {
 public:
  explicit TJournalRowsSheet(const TJournalRows& rows) : rows_(rows) {}

  int ColumnCount() const override;
  bool ColumnVisible(int column) const override;
  std::string Caption(int column) const override;
  int RowCount() const override { return rows_.Count(); }
  const TEventData* Record(int row) const override { return rows_.Record(row); }
  std::string Cell(int row, int column) const override { return rows_.Cell(row, column); }
  int ChildCount(int row) const override { return rows_.ChildCount(row); }
  std::string ChildText(int row, int child) const override { return rows_.ChildText(row, child); }

 private:
  const TJournalRows& rows_;
};

// A setup grid as the export and the setup report read it: cells by (column, row), row
// 0 being the header, and each row's marker (1: a group heading).
class TGridSheet {
 public:
  virtual ~TGridSheet() = default;
  virtual int ColumnCount() const = 0;
  virtual int RowCount() const = 0;
  virtual std::string Cell(int column, int row) const = 0;
  virtual int Marker(int row) const = 0;
};

class TSetup;

// The grid of a setup page: "Название переменной", "Значение" and the page's rows.
class TSetupGridSheet : public TGridSheet {
 public:
  explicit TSetupGridSheet(const TSetup& page) : page_(page) {}
  int ColumnCount() const override { return 2; }
  int RowCount() const override;
  std::string Cell(int column, int row) const override;
  int Marker(int row) const override;

 private:
  const TSetup& page_;
};

}  // namespace kalmet
