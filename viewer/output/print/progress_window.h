// The progress of a long output in the window (a workbook, printing, a PDF file): a
// window-modal dialog with "Отмена", shown once the work lasts more than half a second.
// Its callback keeps the window repainting (input waits until the dialog is up, which
// then blocks the window) and tells the output to stop once "Отмена" was pressed or the
// window asked it to stop because it is closing.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "output/output_progress.h"

class QProgressDialog;
class QWidget;

namespace kalmet::output {

class TProgressWindow {
 public:
  // label: the text over the bar, "%1" the step (from 1) and "%2" their number.
  TProgressWindow(QWidget* parent, const QString& title, const QString& label);
  ~TProgressWindow();
  TProgressWindow(const TProgressWindow&) = delete;
  TProgressWindow& operator=(const TProgressWindow&) = delete;

  // For the output: done of total; false once it is to stop. At done == total the
  // output writes its file, and the label says so.
  TOutputProgress Callback();
  bool Cancelled() const { return cancelled_; }
  void Cancel() { cancelled_ = true; }
  QProgressDialog* Dialog() const { return dialog_.get(); }

  // The innermost progress window running, or null.
  static TProgressWindow* Running();

 private:
  bool Step(int done, int total);

  std::unique_ptr<QProgressDialog> dialog_;
  QString label_;
  QElapsedTimer pump_;
  bool cancelled_ = false;
  TProgressWindow* outer_;
};

}  // namespace kalmet::output
