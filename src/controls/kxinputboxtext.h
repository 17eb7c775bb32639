#pragma once

#include "grfrmpadrao.h"

#include <QString>

class QPushButton;
class TKxEdit;

// The dialog behind InputBoxText: one captioned line that may not be left empty.
class TKxInputBoxText : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TKxInputBoxText(QWidget* parent = nullptr);
    ~TKxInputBoxText() override;

    // Set by Ok; removed again when the text is blank.
    bool Confirmado() const { return m_confirmado; }

    TKxEdit* Valor;
    QPushButton* btnOk;      // &OK, the default button
    QPushButton* btnCancel;  // &Cancel

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_confirmado = false;
};

// Asks for one line of text: the trimmed text when confirmed, empty otherwise.
QString InputBoxText(const QString& formCaption, const QString& editCaption, const QString& initialText);
// Whether the last input box was confirmed.
bool InputBoxConfirmado();
