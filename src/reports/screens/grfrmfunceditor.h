#pragma once

#include "grfrmpadrao.h"

class QPushButton;
class TGRFraFuncEditor;

// "Editar função": the source of an object's code, a band's print condition
// or a library function. Gravar closes only when a text that is not empty
// declares its function; "Funções" opens the library.
class TGRFrmFuncEditor final : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TGRFrmFuncEditor(QWidget* parent = nullptr);

    TGRFraFuncEditor* Frame;
    QPushButton* btnGravar;
    QPushButton* btnCancelar;
    QPushButton* btnFuncoes;

    void SetText(const QString& source);
    // The text, trimmed.
    QString GetText() const;
    void SetShowFunctions(bool value);

    void Gravar();
    void AbreFuncoes();
};
