#pragma once

#include "formpadraogeral.h"

#include <QPointer>

class QLabel;
class TKxButton;
class TKxComboBox;
class TKxConnection;
class TKxEdit;

// "Configuração de Conexão.": the user enters, tests and stores the
// connection of the connection given (not owned). OK changes that connection
// at once and writes "kova.ini"; "Finalizar" asks the program to end.
// A blank server is the embedded engine on the database file.
// The form opens before anyone logged in, so it never shows the stored
// password: the field starts blank, and left blank it keeps the stored one,
// as long as server and user are those it belongs to (it is never sent to
// another server).
class TmanConnection final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanConnection(QWidget* parent = nullptr);
    ~TmanConnection() override;

    TKxConnection* Connection() const { return m_connection; }
    void SetConnection(TKxConnection* connection) { m_connection = connection; }

    // Fills the controls from the connection (what the show does).
    void Preenche();
    // Teste and OK enabled when the fields allow a connection.
    void Valida();
    // The form's values into a connection.
    void CopiaPara(TKxConnection* connection) const;
    // The password field is blank and the stored password stands for it.
    bool UsaSenhaGuardada() const;

    // The user chose "Finalizar".
    bool Finalizado() const { return m_finalizado; }

    // Button handlers, also for tests.
    void Testa();
    void Confirma();
    void Cancela();
    void Finaliza();

    TKxComboBox* ServerType;
    TKxEdit* Server;
    TKxEdit* DataBase;
    TKxEdit* UserName;
    TKxEdit* Password;
    QLabel* Build;
    TKxButton* btTeste;
    TKxButton* btOk;
    TKxButton* btCance;
    TKxButton* KxButton1;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QPointer<TKxConnection> m_connection;
    bool m_finalizado = false;
    // What the connection held when the form was filled.
    QString m_senhaGuardada;
    QString m_servidorGuardado;
    QString m_usuarioGuardado;
};
