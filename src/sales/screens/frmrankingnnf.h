#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class TFraSelEmpresa;
class THtmlHandle;
class TKxCheckList;
class TKxClientDataSet;
class TKxDataSource;
class TKxEdit;
class TKxLocateCode;
class TRankingBufferHandle;

// "Relatórios de Ranking de Faturamento": one of the fourteen sales rankings
// chosen, its filters filled, and the result shown as a page that can be
// printed.
class TfrmRankingNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmRankingNNF(QWidget* parent = nullptr);
    ~TfrmRankingNNF() override;

    TRankingBufferHandle* Handle() const { return m_handle.get(); }
    int Tipo() const { return m_tipo; }
    bool Consolidar() const { return m_consolidar; }

    // Shows the filter groups the kind uses and takes its title as caption.
    void SelecionaRelatorio(int tipo);
    // The keys of the lines ticked ("204,205"), and their names ("Festa / Dinner").
    QString LinhasSelecionadas() const;
    QString DescricaoLinhas() const;
    // The header lines of the page, in order.
    void MontaCabecalho(THtmlHandle* html);
    // The checks of the filter page; false after the first warning.
    bool Verifica();
    // The result page: the ranking run, the page written and shown.
    void tbsExecuteShow();
    void Button1Click();
    // The page's file.
    QString ArquivoPagina() const;
    // The positions asked for (0: all).
    int Posicoes() const;
    void SetFiltro(const QString& campo, const QVariant& valor);

    QListWidget* lbRelatorios;
    QWidget* tbsFiltros;
    QWidget* tbsExecute;
    QWidget* pnlEmpresa;
    TFraSelEmpresa* fraSelEmpresa;
    QGroupBox* gbVendedor;
    QCheckBox* ChkTodosVendedores;
    TKxLocateCode* fk_vendedor;
    QGroupBox* gbCliente;
    QCheckBox* ChkTodosClientes;
    TKxLocateCode* fk_cliente;
    QGroupBox* gbProduto;
    QCheckBox* ChkTodosProdutos;
    TKxLocateCode* FK_PRODUTO;
    QGroupBox* grPersonagem;
    QCheckBox* chkTodosPersonagens;
    TKxLocateCode* fk_personagem;
    QGroupBox* gbRamoAtividade;
    QCheckBox* chbTodosRamoAtividade;
    TKxLocateCode* FK_RamoAtividade;
    QGroupBox* pnlMunicipio;
    QCheckBox* chkTodosEstados;
    TKxLocateCode* fk_uf;
    QCheckBox* chkTodosMunicipios;
    TKxLocateCode* fk_municipio;
    QGroupBox* pnlPeriodo;
    TKxEdit* dtInicio;
    QDateEdit* dtpInicio;
    TKxEdit* dtFinal;
    QDateEdit* dtpFinal;
    QGroupBox* gbQuantidade;
    QLineEdit* qtdPosicoes;
    QGroupBox* gbLinha;
    TKxCheckList* clbLinha;
    QTextBrowser* WebBrowser;
    QPushButton* Button1;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void MontaPaginas();
    QWidget* MontaFiltros();
    void Roda();
    int Chave(const char* campo) const;
    QString Texto(const char* campo) const;

    std::unique_ptr<TRankingBufferHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_filtros;
    TKxDataSource* m_dsFiltros;
    int m_tipo = 0;
    bool m_consolidar = false;
    bool m_ativado = false;
};
