#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;

// Cash flow whose rows are financial appropriations (and their groups) and
// whose columns are days or months. Source rows are posted into the result
// data set by LancaMovimentos; the totals, balances and group rows follow.
// The inputs of one run of the flow, as the screen sets them.
struct TEntradasFluxoApropriacao {
    bool PorDataConciliacao = false;
    int NaoConciliados = -1;  // 0 summarised, 1 detailed, 2 not shown, 3 summarised in the NCP column, -1 none
    QDate DataInicial, DataFinal;
    bool PorDataMovimento = false;
    bool Mensal = false;
    bool SuprimirCentavos = false;
    bool DescTransfBanc = false;
    bool SepararDeducoesAcrescimos = false;
    bool SaldoZerado = false;
    bool DesconsiderarTitulosRecVencidos = false;
    bool DesconsiderarTitulosPagVencidos = false;
    bool DemonstrarMovNaoRealizadoDataCorrente = false;
    int DiasAtrasoRec = 0;
    int DiasAtrasoPag = 0;
    int PercInadimplencia = 0;
    int PlanoAprop = 0;
    int Agrupamento = 0;
    bool DesconsiderarDescontoCaucao = false;
    bool SaldoConciliado = false;
    double SaldoInformado = 0;
    bool SaldoInformadoManual = false;
};

class TFluxoApropriacaoHandle {
public:
    // Forecasts and the earlier unreconciled movement, set by the screen before GeraFluxo.
    bool PrevisaoPedidos = false;
    bool PrevisaoCompras = false;
    bool PrevisaoContratos = false;
    bool NaoConciliadosAnteriores = false;
    QDate NaoConciliadosAPartirDe;
    bool SuprimirCentavos() const { return m_suprimirCentavos; }

    // Builds the flow from the database; today is the server's date unless given.
    void GeraFluxo(const TEntradasFluxoApropriacao& e, const QDate& hoje = QDate());

    TFluxoApropriacaoHandle();
    ~TFluxoApropriacaoHandle();
    TFluxoApropriacaoHandle(const TFluxoApropriacaoHandle&) = delete;
    TFluxoApropriacaoHandle& operator=(const TFluxoApropriacaoHandle&) = delete;

    // Special group codes: rows that are no appropriation of the register.
    static const QStringList& CodigosEspeciais();
    static QString FormataDescricao(const QString& texto);

    // Selections: comma-separated keys.
    void AdicionaEmpresa(qint64 chave);
    void AdicionaConta(qint64 chave);
    void AdicionaCentroCusto(qint64 chave);
    void LimpaEmpresas() { m_empresas.clear(); }
    void LimpaContas() { m_contas.clear(); }
    void LimpaCentrosCusto() { m_centrosCusto.clear(); }
    const QString& Empresas() const { return m_empresas; }
    const QString& Contas() const { return m_contas; }
    const QString& CentrosCusto() const { return m_centrosCusto; }

    // Apportioned movement of the selected cost centres dated before the day
    // (credits positive, debits negative); 0 with no cost centre selected.
    double SaldoCentroCusto(const QDate& data) const;
    // Forecast of orders ("S" sales, "E" purchases) or service contracts ("C"):
    // rows Data and Valor, dates from start to end, both included; monthly
    // flows get each date brought to the first of its month.
    static QString SqlPrevisao(const QString& empresas, const QString& tipo, bool mensal, const QDate& inicio,
                               const QDate& fim);

    // The choices of the screen: companies (Codigo, Nome), the accounts of the
    // selected companies that take part in the cash flow, their cost centres.
    void CarregaEmpresas();
    void CarregaContas();
    void CarregaCentrosCusto(bool somenteAtivos);
    TKxDataSet* GetEmpresas() const { return m_empresasDs.get(); }
    TKxDataSet* GetContas() const { return m_contasDs.get(); }
    TKxDataSet* GetCentrosCusto() const { return m_centrosDs.get(); }
    void LigaEmpresas(TKxDataSource* fonte);
    void LigaContas(TKxDataSource* fonte);
    void LigaCentrosCusto(TKxDataSource* fonte);
    void LigaDados(TKxDataSource* fonte);

    TKxDataSet* GetDados() const { return m_dados.get(); }
    // Groups that describe the group rows (codigo, descricao); the "NDEF" row is appended on load.
    TKxDataSet* GetGrupos() const { return m_grupos.get(); }
    // Replaces the groups with these rows (code, description) and the "NDEF" row.
    void CarregaGrupos(const QVector<std::pair<QString, QString>>& grupos);

    // State of one run.
    void Prepara(const QDate& inicio, const QDate& fim, const QDate& hoje, bool mensal);
    QDate MenorData() const { return m_menorData; }
    const QStringList& Colunas() const { return m_colunas; }
    int Marca(const QString& coluna) const { return m_marcas.value(coluna); }

    void ColetaColunas(TKxClientDataSet* fonte, bool vencidosHoje);
    void CriaEstrutura();
    // vinculos: the row of the preference's deduction and addition links (may be null
    // when the source carries no deductions).
    void LancaMovimentos(TKxClientDataSet* fonte, bool vencidos, TKxClientDataSet* vinculos, bool separar,
                         const QString& rotulo, const QString& codigo, const QString& tipo);
    void LancaValor(const QString& tipo, const QString& grupo, const QString& codigo, const QString& texto,
                    double valor, const QString& coluna, int nivel, const QString& descricao);

    void GeraTotais();
    // saldoContas: the opening balance of the accounts as of MenorData (used when neither zero nor informed).
    void GeraSaldos(bool zerado, bool informado, double valorInformado, int taxa, double saldoContas);
    void GeraGrupos();
    void GeraGruposSuperiores();
    void AplicaAgrupamento(int agrupamento);
    bool FiltraAgrupamento(TKxClientDataSet* ds) const;

private:
    QDate DataDaColuna(const QString& coluna) const;
    bool ColunaVisivel(const QString& coluna) const;
    bool Visivel(int indice) const;  // of the column at that place of Colunas()
    void IncluiLinha(const QVector<double>& valores, double total, const QString& descricao, const QString& tipo);
    QVector<int> IndicesColunas() const;
    QString DescricaoGrupo(const QString& codigo, bool comFallback, bool* achou) const;

    std::unique_ptr<TKxDataSet> m_dados;
    std::unique_ptr<TKxDataSet> m_empresasDs, m_contasDs, m_centrosDs;
    std::unique_ptr<TKxDataSet> m_grupos;
    QStringList m_colunas;           // in order of finding; sorted by CriaEstrutura
    QHash<QString, int> m_marcas;    // 1 when first met among titles overdue to today
    QHash<QString, QString> m_rotulos;
    QHash<QString, qint64> m_linhasLancadas;
    mutable QVector<bool> m_visiveis;  // "codigo\x1ftipo" -> bookmark of the row
    QString m_empresas, m_contas, m_centrosCusto;
    QDate m_inicio, m_fim, m_hoje, m_menorData;
    bool m_mensal = false;
    int m_agrupamento = 0;
    bool m_suprimirCentavos = false;
};
