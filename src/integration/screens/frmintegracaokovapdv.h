#pragma once

#include "grfrmpadraowizard.h"

#include <QStringList>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

// "Integração Kova -> PDV": the shop's point-of-sale terminals are told to
// update. Each chosen terminal gets one line, "Atualizando..." and CR LF, on
// a fresh TCP connection to its computer name at the typed port; nothing is
// read back. The terminals offered are those named in "kova.ini".
class TfrmIntegracaoKovaPDV final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmIntegracaoKovaPDV(QWidget* parent = nullptr);
    ~TfrmIntegracaoKovaPDV() override;

    // The terminals offered; unset, those of "kova.ini", section "PDV",
    // key "Terminais", separated by ";".
    static std::function<QStringList()> Terminais;
    // How long a terminal may take to accept the connection.
    static int TempoConexaoMs;
    static const QByteArray Mensagem; // "Atualizando...\r\n"

    // Handlers, also for tests.
    void CarregaTerminais();
    void TodosNenhum();
    // Sends the message to every chosen terminal, in list order; a terminal
    // that does not answer gets "Erro ao conectar..." and the next is still told.
    void Envia();

    QWidget* tsMicros;
    QWidget* tsConcluido;
    QListWidget* lstTerminais;
    QLineEdit* edtPorta;
    QPushButton* btnTodos;

protected:
    void PaginaExibida(QWidget* sheet) override;
};
