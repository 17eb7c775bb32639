#pragma once

#include "formpadraogeral.h"

class QPushButton;
class QTableWidget;
class TKxDataSet;

// "Seleção de Conta Corrente": the accounts of a bank the user ticks for a
// profile. With a company code (and no leave to see other companies) only
// that company's accounts are listed and linked by their code; otherwise
// every account of the bank, linked by key. Ok makes the ticked accounts
// exactly the link rows of the destination, in memory: the caller saves them
// with its record.
class TmanSelContas final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanSelContas(QWidget* parent = nullptr);
    ~TmanSelContas() override;

    TKxDataSet* QueryDestino = nullptr;
    QString Banco;    // three digits
    QString Empresa;  // the company code of the account list
    bool PermiteOutrasEmpresas = false;

    // Lists the accounts and ticks those the destination links (as showing does).
    void Prepara();
    void MarcaSelecionados();
    // The ticked accounts become the destination's links.
    void GravaSelecao();
    // The link column of the destination: FK_CONTACORRENTE, or CODCONTAEXTERNO by company code.
    QString ColunaLink() const;
    QString SqlContas() const;

    int Count() const;
    QString Id(int linha) const;
    QString Conta(int linha) const;
    bool Selecionada(int linha) const;
    void SetSelecionada(int linha, bool valor);

    QTableWidget* dbg;
    QPushButton* btOk;
    QPushButton* btCancelar;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_preparado = false;
};
