#pragma once

#include "grfrmpadrao.h"

class QPlainTextEdit;
class QPushButton;

// "Tracer": the lines of the program-wide trace list, as they were when it opened.
class TTracerView final : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TTracerView(QWidget* parent = nullptr);

    // Shows the viewer modally and frees it.
    static void Execute(QWidget* parent = nullptr);

    QPlainTextEdit* Memo;
    QPushButton* btnFechar;
};
