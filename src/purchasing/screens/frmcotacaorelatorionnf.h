#pragma once

#include "grfrmpadraowizard.h"
#include "relatoriodocumento.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TLookUpForm;
class TRelatorioProjeto;

// The range of quotations typed on the filters page, read as whole numbers.
struct TFaixaCotacoes {
    qint64 Inicial = 0;
    qint64 Final = 0;
    QString Mensagem;  // empty when the range holds
    bool FocoFinal = false;
    bool Falhou() const { return !Mensagem.isEmpty(); }

    // Both keys given, both whole numbers, the first not above the last
    // ("9" to "10" holds, "10" to "9" does not).
    static TFaixaCotacoes Le(const QString& inicial, const QString& final_);
};

// The quotation sheets laid out in code: per quotation its header, per
// supplier its data, the items with their prices and the supplier's totals.
class TCotacaoRelatorioImpressao final {
public:
    TCotacaoRelatorioImpressao();
    ~TCotacaoRelatorioImpressao();
    // False, and nothing printed, when the rows are not open.
    bool Conecta(TKxClientDataSet* dados);
    // Blank sheets get no number format.
    void Prepara(bool semDados);
    TRelatorioDocumento Gera() const;
    void GeraPDF(const QString& fileName) const;

private:
    std::unique_ptr<TRelatorioProjeto> m_projeto;
};

// "Emissão de Cotações": the sheets of a range of the company's quotations,
// with every bid, the winning bids only, or blank for the suppliers to fill.
class TFrmCotacaoRelatorioNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmCotacaoRelatorioNNF(QWidget* parent = nullptr);
    ~TFrmCotacaoRelatorioNNF() override;

    TKxDataSet* Dados() const { return m_dados.get(); }
    void tsImpressaoShow();
    bool ImprimirClick();

    static std::function<void(const TRelatorioDocumento& documento, const QString& titulo)> Visualiza;

    QWidget* tsFiltros;
    QWidget* tsImpressao;
    QLineEdit* edCotacaoInicial;
    QLineEdit* edCotacaoFinal;
    TLookUpForm* lkfCotacaoInicial;
    TLookUpForm* lkfCotacaoFinal;
    QCheckBox* chkSomenteVencedores;
    QCheckBox* chkSemDados;
    QPushButton* btnEnviarEmail;
    TKxDbGrid* dbgCotacoes;
    QPushButton* btnImprimir;

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TKxDataSet> m_dados;
    std::unique_ptr<TCotacaoRelatorioImpressao> m_impressao;
    TKxDataSource* m_dsDados;
    bool m_semDadosAberto = false;
};
