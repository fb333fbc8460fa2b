#include "progress_window.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace kalmet::output {
namespace {

TProgressWindow* g_running = nullptr;

// Steps closer together than this are not shown: the pump costs more than a row.
constexpr int kPumpMs = 50;

}  // namespace

TProgressWindow::TProgressWindow(QWidget* parent, const QString& title, const QString& label)
    : dialog_(std::make_unique<QProgressDialog>(parent)), label_(label), outer_(g_running) {
  dialog_->setWindowTitle(title);
  dialog_->setCancelButtonText(QStringLiteral("Отмена"));
  dialog_->setMinimumDuration(500);
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  g_running = this;
}

TProgressWindow::~TProgressWindow() {
  g_running = outer_;
}

TProgressWindow* TProgressWindow::Running() {
  return g_running;
}

TOutputProgress TProgressWindow::Callback() {
  return [this](int done, int total) { return Step(done, total); };
}

bool TProgressWindow::Step(int done, int total) {
  if (dialog_->wasCanceled()) cancelled_ = true;
  const bool last = done >= total;
  if (pump_.isValid() && pump_.elapsed() < kPumpMs && !last) return !cancelled_;
  pump_.restart();
  if (cancelled_) {
    // The output is stopping (a file being written cannot stop at once): the window
    // keeps painting, input waits; the cancelled dialog is hidden and stays so.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return false;
  }
  dialog_->setLabelText(last ? QStringLiteral("Запись файла…") : label_.arg(done + 1).arg(total));
  dialog_->setMaximum(std::max(total, 1));
  dialog_->setValue(std::min(done, std::max(total, 1)));
  // Once the window-modal dialog is up, every message gets through (its "Отмена" is
  // input, the window is blocked); until then only painting and timers.
  QCoreApplication::processEvents(dialog_->isVisible() ? QEventLoop::AllEvents
                                                       : QEventLoop::ExcludeUserInputEvents);
  if (dialog_->wasCanceled()) cancelled_ = true;
  return !cancelled_;
}

}  // namespace kalmet::output
