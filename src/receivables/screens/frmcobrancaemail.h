#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TEnvironmentPesist;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxMemo;
class TKxSendMail;

// "Notificação de Titulos via E-mail": two notices (titles not yet due and
// overdue ones) with placeholders, the titles of a period, and one e-mail per
// ticked title. The texts are kept per user.
class TFrmCobrancaEmail final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmCobrancaEmail(QWidget* parent = nullptr);
    ~TFrmCobrancaEmail() override;

    void TabSheet1Show();
    void TbsEnvioShow();
    TKxDataSet* Titulos() const { return m_titulos.get(); }

    // Hands the composed mail over; the default sends it. Tests put their capture.
    static std::function<void(TKxSendMail& mail)> EnviaEmail;

    QCheckBox* CkbCopia;
    QCheckBox* CkbContato;
    QComboBox* FK_DPTO;
    QCheckBox* ChkPapel;
    QRadioButton* RbVencimento;
    QRadioButton* RbPrevisao;
    QRadioButton* RbEmissao;
    QDateEdit* DtIni;
    QDateEdit* DtFin;
    QLineEdit* EdtAssuntoAberto;
    QPlainTextEdit* MAberto;
    QLineEdit* EdtAssuntoVenc;
    QPlainTextEdit* MVencidos;
    QWidget* TabSheet1;
    TKxDbGrid* DbgCli;
    QCheckBox* CkbTodos;
    QWidget* TbsEnvio;
    TKxMemo* Memo;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    QPlainTextEdit* CriaCorpo(QWidget* pagina);
    void SalvaTextos();
    void EnviaTitulo();

    std::unique_ptr<TKxDataSet> m_titulos;
    std::unique_ptr<TEnvironmentPesist> m_ambiente;
    TKxDataSource* m_ds;
    bool m_criado = false;
};
