#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QVariant>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class TGREquation;
class TGRMetaData;
class TKxDataSet;
class TKxField;

// What a release covers (one byte of flags).
enum TRegistroLib : quint8 {
    rlContasPagar = 1,
    rlContasReceber = 2,
    rlMovimentosCC = 4,
    rlNotas = 8,
    rlNotasSaida = 16,
    rlNotasEntrada = 32,
    rlReferenciaCliFor = 64,
};

struct TProcLibCtbeParams {
    QDate DataInicial;
    QDate DataFinal;
    int Empresa = 0;
    bool Baixa = false;
    quint8 Registros = 0;
    int Malha = 0;
};

// The values one entry is written from.
struct TProcLancamento {
    QString Tipo;
    QString Docto;
    QString DoctoBaixa;
    QDate Data;
    QString HistoricoMalha;
    QString Conta;
    QString IgnorarValorZero;
    TKxDecimal Valor;
    QString Fonte;
    QString NomeCliFor;
    QString Historico;
    QString GrupoProduto;
    QString DescricaoDeduc;
    QString DescricaoAcres;
    QString CodBanco;
    QString Erro;
    QString Apropriacao;
    QString CodApropriacao;
    QString CCusto;
    QString CodCCusto;
    QString BancoNomeCompleto;
    QString ContaCorrente;
    int Orig = 0;
    QString Observacao;
    QString Setor;
    QString RateioSCI;
    QString TipoMovto;
    TKxDecimal ImpostosRetidos;
    // Detail of the source description: the party, the appropriation.
    int CliFor = 0;
    int Aprop = 0;
};

// The accounting release: a company's titles, movements and note operations
// of a period become double entries through an accounting mesh. It writes
// nothing to the database; the results stay in its in-memory data sets.
//
// Data sets by index: 0/1 mesh rows of the appropriations (provision /
// settlement), 2 payables, 3 receivables, 4 bank movements, 5 working rows,
// 6 mesh rows of the fiscal operations, 7 note operations, 8 entries,
// 9 cost-centre lines.
class TProcLibCtbe {
public:
    TProcLibCtbe();
    virtual ~TProcLibCtbe();
    TProcLibCtbe(const TProcLibCtbe&) = delete;
    TProcLibCtbe& operator=(const TProcLibCtbe&) = delete;

    TProcLibCtbeParams* Params() const { return m_params.get(); }
    TGRMetaData* MetaDados = nullptr;

    int QtdeCentrosCusto = 0;
    int PularCentrosCusto = 0;

    std::function<void(quint8 etapa)> OnEtapa;
    std::function<void(int posicao, int total)> OnProgresso;
    std::function<void(TKxDataSet* lancamentos)> OnLancamentoScroll;

    void Executar();
    TKxDataSet* DataSet(int index) const;
    int QtdeLotes() const { return m_lote; }
    // Drops error entries and lot totals before an export.
    void PreparaExportacao();
    // The document's cost centres and shares: "code,share," per centre.
    void ListaCentrosCusto(const QString& tipo, bool baixa, QString& lista, int chave);

    // Pieces of the entry building, reachable by tests and the export.
    QString MontaHistorico(const TProcLancamento& lancamento);
    int GravaLancamento(const TProcLancamento& lancamento);
    void ValorOperando(const QString& operando, double& valor);
    // The default appropriation of an appropriation in the mesh; 0 when none.
    int ApropriacaoPadrao(int malha, int aprop, int tipoDoc);
    QString ApelidoApropriacao(int aprop);
    void ConfereTotais();

private:
    struct TMalha;
    void Passo();
    void Etapa(quint8 etapa);
    void CriaDataSets();
    void AbreFontes();
    void CarregaTitulos(TKxDataSet* fonte, const QString& tipo);
    void CarregaMovimentos();
    void CarregaNotas();
    void LimpaTipo160(TKxDataSet* fonte, const QString& link, const QString& baixa, const QString& chave,
                      const QString& chaveBaixa);
    void GeraLancamentos();
    void LancaPorApropriacao();
    void LancaPorOperacaoFisica();
    void LancaLinhas(TMalha& malha, const QVector<int>& linhas, bool fiscal);
    void GravaRateioCC(int codigo, const TKxDecimal& valor, bool gerarRateio);
    TKxDecimal ValorFormula(const QString& formula);
    void ContaDaOrigem(int origem, const QString& contaFixa, TProcLancamento& lancamento);
    QString Valor1(const QString& sql, const QVariantMap& params);
    void DepoisDeRolar();
    QString CodigoBanco(int conta);
    // Columns of the release's own data sets, by name: while the release
    // runs, each name is looked up once per data set and then reached by
    // pointer (row after row of tens of columns).
    TKxField* Campo(TKxDataSet* ds, const char* nome);
    QString Texto(TKxDataSet* ds, const char* campo);
    int Inteiro(TKxDataSet* ds, const char* campo);
    TKxDecimal Moeda(TKxDataSet* ds, const char* campo);
    void PoeTexto(TKxDataSet* ds, const char* campo, const QString& valor);
    void PoeValor(TKxDataSet* ds, const char* campo, const QVariant& valor);
    void PoeMoeda(TKxDataSet* ds, const char* campo, const TKxDecimal& valor);
    std::unique_ptr<TProcLibCtbeParams> m_params;
    std::unique_ptr<TKxDataSet> m_dataSets[10];
    std::unique_ptr<TMalha> m_malhas[3];  // provision, settlement, fiscal
    QHash<QString, std::shared_ptr<TGREquation>> m_formulas;
    QHash<int, TKxDecimal> m_somaCentros;
    QHash<int, int> m_chaveCliFor;  // working row -> party key
    QSet<int> m_fontes[3];          // source keys of payables, receivables, movements
    QHash<QString, QString> m_cache;
    QHash<QString, QVector<QVariant>> m_linhasCache;
    QHash<QPair<const TKxDataSet*, const char*>, TKxField*> m_campos;  // only while Executar runs
    bool m_executando = false;
    int m_totalPassos = 0;
    int m_passos = 0;
    int m_lote = 0;
    int m_codigo = 0;
    int m_usarCCustoAprop = -1;
    bool m_rolando = false;
};

// The export rows of a release and the two text forms written from them.
namespace libctbeexporta {

struct TLinhaExportacao {
    int Multiplo = 0;
    QString ContaCr;
    QString ContaDb;
    int CcCr = 0;
    QString CodigoCcCr;
    int CcDb = 0;
    QString CodigoCcDb;
    TKxDecimal Valor;
    QDate Data;
    QString Historico;
    QString SetorDeb;
    QString SetorCred;
    QString RateioSCI;
    QString TipoMovto;
    QString Docto;
};

// Turns the release's entries into export rows (errors and totals dropped)
// and pairs one-sided rows of a lot.
QVector<TLinhaExportacao> PreparaArquivo(TProcLibCtbe& proc);
void Emparelha(QVector<TLinhaExportacao>& linhas);
// The history cut into pieces of 40 characters (at most four).
QStringList QuebraHistorico(const QString& historico);
QStringList LinhasOutroSistema(QVector<TLinhaExportacao> linhas);
QStringList LinhasSCI(const QVector<TLinhaExportacao>& linhas);
// Windows-1252 with CR LF, under a temporary name renamed when whole.
void GravaArquivo(const QString& caminho, const QStringList& linhas);

// "Layout EDI colunado": record "1" of the stored layout per export row,
// entries numbered from `lancamento` and lots from `lote`.
void GravaLayoutEDI(const QVector<TLinhaExportacao>& linhas, const QString& definicao, const QString& caminho,
                    int lancamento, int lote);

enum TFormaExportacao { feLayoutEDI = 0, feOutroSistema = 1, feSCI = 2 };

// The whole export: the layout (key 5 when none is given) must exist for
// every form; the entries lose their errors and totals; the file is replaced
// only when written whole. `status` receives the stage texts.
void Exporta(TProcLibCtbe& proc, TFormaExportacao forma, const QString& caminho, int layout,
             const QString& primeiroLancamento, const QString& primeiroLote,
             const std::function<void(const QString&)>& status = {});

}  // namespace libctbeexporta
