#pragma once
// Watches the progress windows of outputs (QProgressDialog) while it lives: how many opened,
// and with it the progress window's delay is none, so that a run shows its window at its first
// step. The scripted UI services fail any dialog asked while one is open; this shows that one
// was open around the dialogs, so that their absence under it says something.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QProgressDialog>

#include "module/forms/ProgressoSaida.h"

namespace moduletest {

class ProgressWatch : public QObject {
  public:
    ProgressWatch() : atraso_(module::ProgressoSaida::defineAtraso(0)) {
        qApp->installEventFilter(this);
    }
    ~ProgressWatch() override {
        qApp->removeEventFilter(this);
        module::ProgressoSaida::defineAtraso(atraso_);
    }

    // Progress windows shown so far.
    int shown() const { return shown_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched)) ++shown_;
        return false;
    }

  private:
    int atraso_;
    int shown_ = 0;
};

}  // namespace moduletest
