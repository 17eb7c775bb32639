#pragma once

#include "contratonotasgeradas.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class TContrato;
class TContratoItem;
class TKxDataSet;
class TNotaSaida;

// What the items screen compares when an item is saved.
struct TLinhaItemContrato {
    int RecNo = 0;
    int DiaVencimento = 0;
    int PeriodoCobranca = 0;
    qint64 CondPagto = 0;
};

// The optional filters of the month's billing rows; 0 leaves one out.
struct TFiltroCobrancas {
    qint64 fk_clifor = 0;
    qint64 fk_grupoprod = 0;
    qint64 fk_contratotipo = 0;
    qint64 fk_periodocobranca = 0;
};

// What the adjustment wizard hands over for the notices.
struct TParametrosReajuste {
    bool enviaemail = false;
    bool copia = false;
    int fk_depto = 0;  // the client's contact department; 0: the client's own address
    QString assunto;
    QString corpo;  // "<cliente>", "<contrato>", "<licenca>", "<datareajuste>" replaced
};

// What an adjustment run reports per contract.
struct TResultadoReajuste {
    QString indice;
    TKxDecimal valorAnterior;
    TKxDecimal valorAtual;
    double percentualAplicado = 0;
};

// The contract engine: date arithmetic of billings and adjustments, index
// accumulation and application, corrections of charge and adjustment rows,
// and the status operations the facade wraps in transactions. Stateless.
class TContratoManutencaoHandle final {
public:
    TContratoManutencaoHandle() = delete;

    // --- dates
    static QDate ProximoReajuste(TContratoItem* item, const QDate& data);
    static QDate ProximaCobranca(TContratoItem* item, const QDate& data);
    // `data` moved by `meses` onto the item's due day (the month's last day
    // when the month is shorter).
    static QDate AdicionaMesesVencimento(TContratoItem* item, int meses, const QDate& data);

    // --- index adjustment
    // The compounded percentage of monthly percentages, to four decimals.
    static TKxDecimal AcumulaIndice(const QVector<TKxDecimal>& valores);
    static TKxDecimal CalculaIndice(TContrato* contrato, const QDate& inicio, const QDate& fim);
    // Moves the item cursor to the next item due for adjustment by `data`.
    static bool ReajusteDevido(TContrato* contrato, const QDate& data);
    static void AplicaReajuste(TContrato* contrato, TResultadoReajuste& resultado,
                               const TParametrosReajuste& parametros, const QDate& data);
    static void GravaReajuste(TContrato* contrato, bool manual, bool novo, const TKxDecimal& preco,
                              double percentual, const QDate& data);
    static void EnviaEmailReajuste(const QDate& data, TContrato* contrato, const TParametrosReajuste& parametros);
    // Deactivates the month's adjustments ("MM/YYYY") of the company's
    // contracts that are still their item's latest; earlier ones stay.
    static int CancelaReajustesMes(int empresa, const QString& mesAno);
    static void ExcluirReajuste(TContrato* contrato);

    // --- billing corrections and checks
    static void CancelarUltimaCobranca(TContrato* contrato);
    // The last charge row of the current item takes the date and becomes
    // active; the first one is appended when there is none.
    static void RegistraCobranca(TContrato* contrato, const QDate& data, const TKxDecimal& valor, bool inclui);
    static TKxDecimal TotalContrato(TContrato* contrato);
    static bool DescontoAcimaMaximo(TContrato* contrato);
    static void PreparaGravacao(TContrato* contrato, bool flag);

    // --- status operations (the item ones act on the current item)
    static void Liberar(TContrato* contrato);
    static void Finalizar(TContrato* contrato);
    static void Cancelar(TContrato* contrato, const QString& texto, int motivo);
    static void AguardarLiberacao(TContrato* contrato);
    static void Bloquear(TContrato* contrato, int motivo);
    static void Desbloquear(TContrato* contrato);
    static void AprovarCobranca(TContrato* contrato);
    static void FinalizarItem(TContrato* contrato, int motivo);
    static void BloquearItem(TContrato* contrato, int motivo);
    static void DesbloquearItem(TContrato* contrato);

    // --- checks of the items screen
    // Charge periods from this key on are the annual kinds, billed by a payment condition.
    static constexpr int PrimeiroPeriodoAnual = 10;
    // The item being saved against the contract's other rows (the row of the
    // same record number skipped): a refusal ("" when none) and, apart, the
    // warning of another payment condition, which does not stop the save.
    static QString VerificaItem(const TLinhaItemContrato& item, const QVector<TLinhaItemContrato>& linhas,
                                QString* aviso = nullptr);

    // --- charge rows kept by the items screen
    // The opening charge of the current item (its start moved back by one
    // charge period, value 0), appended when no active charge of that date
    // exists; true when appended. Only a save whose checks passed calls it.
    static bool IncluiCobrancaInicial(TContratoItem* item);
    static QDate DataCobrancaInicial(TContratoItem* item);
    // Every item's last charge row numbered 0 takes the previous row's
    // number + 1 (a lone row 1); the rows are read by date, then key.
    // Answers how many rows were renumbered; one transaction.
    static int RenumeraUltimasCobrancas();

    // --- contract document from a template (.docx or .odt)
    // Copies Modelo to a temporary name beside Destino, replaces the merge
    // fields there and renames it over Destino; nothing is left behind on failure.
    static void GerarDocumentoWord(const QString& modelo, const QString& destino, TContrato* contrato,
                                   bool modoEquipamento = false, TKxDataSet* contratoServico = nullptr,
                                   TKxDataSet* itensServico = nullptr);
    static void CamposDocumento(QStringList& nomes, QStringList& valores, TContrato* contrato,
                                bool modoEquipamento = false, TKxDataSet* contratoServico = nullptr,
                                TKxDataSet* itensServico = nullptr);
    static void CopiaArquivo(const QString& origem, const QString& destino);
    // Opcoes bit 0: every occurrence; bit 1: match case. True when a field was replaced.
    static bool SubstituiCampos(const QString& arquivo, const QStringList& nomes, const QStringList& valores,
                                int opcoes);

    // --- billing summary
    static std::unique_ptr<TKxDataSet> GetResumoFaturamento(qint64 cliente, bool filtrarVencimento,
                                                            const QDate& emissaoInicio, const QDate& emissaoFim,
                                                            const QDate& vencimentoInicio,
                                                            const QDate& vencimentoFim);
    static std::unique_ptr<TKxDataSet> GetClientesResumo();
    // Sends the file to the client's e-mail, or adds the reason to Erros;
    // the file is deleted in both cases.
    static void EnviaResumoFaturamento(const QString& arquivo, qint64 cliente, QStringList& erros);
    static void ExportaResumoExcel(TKxDataSet* dados, const QString& arquivo);

    // --- note building of the contract billing
    // Status 8 and valid on the date (no end, or an end on or after it).
    static bool ContratoFaturavel(TContrato* contrato, const QDate& data);
    // The current item, active, valid on `data`, whose last billing reference
    // is on or before `data`, itself on or before the processing date.
    static bool ItemFaturavel(TContrato* contrato, const QDate& processamento, const QDate& data);
    // A note object holding one appended note for the contract's client.
    static std::unique_ptr<TNotaSaida> CriaNotaSaida(TContrato* contrato);
    // Saves the note when it holds a row and appends the next one for the
    // contract's current item; nothing at all in a simulation. Cliente: who
    // the note bills when not the contract's client (its head office).
    static void NovaNotaSaida(TNotaSaida* nota, TContrato* contrato, bool simulacao, qint64 cliente = 0);
    // The current contract item onto the note (or only its value onto the
    // last row of the list in a simulation), with its contract link and sellers.
    static void FaturaItem(TNotasGeradas& notas, TContrato* contrato, bool simulacao, TNotaSaida* nota);
    // The client's unbilled extra expenses up to `data`, each marked billed.
    static void FaturaDespesasExtras(TNotasGeradas& notas, TContrato* contrato, bool simulacao, const QDate& data,
                                     TNotaSaida* nota);
    // The sellers paid on the instalment billed now, onto the note (per-note
    // commissions) or onto its current item.
    static void TransfereComissoes(TContrato* contrato, TNotaSaida* nota);

    // --- values and queries
    static TKxDecimal ValorUltimaCobranca(TContrato* contrato);
    // "pk_contrato = 1 or pk_contrato = 2" for the contracts holding an item
    // of that licence; empty when none does.
    static void FiltroLicenca(const QString& licenca, QString& filtro);
    static std::unique_ptr<TKxDataSet> GetNotasGeradasItem(qint64 item);
    static std::unique_ptr<TKxDataSet> GetClientes();
    // "1,2,3;ABERTO,AGUARDANDO,LIBERADO"
    static void ListaStatus(QString& texto);
    // The appropriation of the billed contract item; 0 when there is none.
    static int ApropriacaoFinanceira(qint64 chave, bool porContrato);
    static std::unique_ptr<TKxDataSet> GetCobrancasMes(int mes, int ano, const TFiltroCobrancas& filtro);
    // Deletes those of the charges that are active charges of the session
    // company's contracts, in one transaction, and moves their items' next
    // billing dates back; answers how many went.
    static int ExcluiCobrancas(const QVector<qint64>& chaves);
};
