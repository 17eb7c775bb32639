#pragma once

#include "formpadraogeral.h"

class QPushButton;
class TKxEdit;

// "Autorização": a supervisor types their own login and password to let one
// operation pass, without changing the logged user.
class TFrmLoginAutorizacao final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TFrmLoginAutorizacao(QWidget* parent = nullptr);
    ~TFrmLoginAutorizacao() override;

    // True when a supervisor was validated. The out values receive the trimmed
    // typed login and password and the supervisor's role; they are filled also
    // when the dialog was cancelled.
    static bool Autoriza(QString& usuario, QString& senha, QString& cargo);

    bool Autorizado() const { return m_autorizado; }

    // Button handlers, also for tests.
    void Ok();
    void Cancelar();

    TKxEdit* kxeUsuario;
    TKxEdit* kxeSenha;
    TKxEdit* kxeCargo;
    QPushButton* BtnOk;
    QPushButton* BtnCancelar;

private:
    bool m_autorizado = false;
};
