/*
 * Bills due contract items into outgoing notes, and turns the notes produced into monthly forecast
 * receivables. SelecionaClientes opens the client list and MarcaContrato keeps a set of chosen
 * contract keys. Executa runs GeraNotas in a transaction, rerunning it on update conflicts and
 * rolling it back under Simulacao, then deletes the month's forecast titles. GeraNotas reads the
 * due contracts, groups their items into notes, records each charge, moves each item's next charge
 * date forward and saves every contract. Each note it opens is appended to m_notas, which
 * GeraTitulosPrevisao later reads, making one receivable per entry, so it must run after
 * GeraNotas.
 */
#include "contratomanutencaogerarnotafiscalhandle.h"

#include "contrato.h"
#include "contratoitem.h"
#include "contratoitemcobranca.h"
#include "contratoitemcondpgto.h"
#include "contratoitemreajuste.h"
#include "contratomanutencaohandle.h"

#include "businessguards.h"
#include "contasreceberhandle.h"
#include "fincrec.h"
#include "fincrecrateio.h"
#include "finpreferencia.h"
#include "runtimesession.h"
#include "cliforgeneric.h"
#include "itemnotasaida.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "notasaida.h"
#include "pedidonotacondpagto.h"

const QString TContratoManutencaoGerarNotaFiscalHandle::MsgAguarde =
    QStringLiteral("Aguarde processando notas fiscais dos contratos");

const QString TContratoManutencaoGerarNotaFiscalHandle::DescricaoPrevisao = QStringLiteral("PREVISAO DE CONTRATOS");
const QString TContratoManutencaoGerarNotaFiscalHandle::MsgAguardePrevisao =
    QStringLiteral("Aguarde gerando títulos de previsão de faturamento");
const QString TContratoManutencaoGerarNotaFiscalHandle::MsgTitulosGerados = QStringLiteral("Títulos gerados com sucesso.");

namespace gerarnotafiscal {

// Counts the first attempt, so an update conflict is rerun at most twice.
constexpr int kTentativas = 3;

// The open note of the run: the object, whether it holds a note, and the
// grouping key its items share.
struct TNotaAberta {
    // Replaced by Nova each time a note is closed, so each note gets its own object.
    std::unique_ptr<TNotaSaida> nota;
    // False under Simulacao even while a note is being filled, which keeps such notes from ever
    // being saved or referenced.
    bool aberta = false;
    // Set only when grouping by client and date. Notes opened per contract leave it empty.
    QString chave;

    void Nova()
    {
        nota = std::make_unique<TNotaSaida>();
        // Loaded by key -1 and reset so the next due item opens a new note.
        nota->LoadByPk(-1);
        aberta = false;
        chave.clear();
    }
};

// Posts and saves the note with its totals worked out once.
void SalvaNota(TNotaSaida* nota)
{
    TItemNotaSaida* itens = nota->GetItems();
    itens->CalculoOnLine = true;
    if (itens->IsEditing())
        itens->Post();
    // Edit is forced so Post and ApplyUpdates run even when only the items changed.
    if (!nota->IsEditing())
        nota->Edit();
    nota->Post();
    nota->ApplyUpdates(0);
}

} // namespace gerarnotafiscal

using namespace gerarnotafiscal;

TContratoManutencaoGerarNotaFiscalHandle::TContratoManutencaoGerarNotaFiscalHandle() = default;
TContratoManutencaoGerarNotaFiscalHandle::~TContratoManutencaoGerarNotaFiscalHandle() = default;

TKxDataSet* TContratoManutencaoGerarNotaFiscalHandle::SelecionaClientes(const TFiltroFaturamento& filtro)
{
    // Each call replaces the previous query, so a pointer returned earlier is no longer valid
    // after the next call.
    m_clientes = TContratoManutencaoDAO::GetSQLClientesFaturar(Empresa, m_dataProcessamento, filtro).CriaQuery();
    m_clientes->Open();
    return m_clientes.get();
}

QVariant TContratoManutencaoGerarNotaFiscalHandle::CampoCliente(const QString& nome) const
{
    // Returns an empty QVariant when no client query is open or the field name is unknown.
    if (!m_clientes || !m_clientes->Active())
        return {};
    TKxField* campo = m_clientes->FindField(nome);
    return campo ? campo->Value() : QVariant();
}

void TContratoManutencaoGerarNotaFiscalHandle::MarcaContrato(qint64 chave, bool selecionado)
{
    // A set, so marking twice keeps one key and unmarking an unknown key does nothing.
    if (selecionado)
        m_selecionados.insert(chave);
    else
        m_selecionados.remove(chave);
}

void TContratoManutencaoGerarNotaFiscalHandle::PreparaSelecao()
{
    // The keys travel through a table of the transaction: any number of
    // contracts fits, where a list in the statement's text would not.
    TKxConnection* conexao = GetDefaultConnection();
    // The table is emptied first so that keys from an earlier run do not add to this one.
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM ") + TContratoManutencaoDAO::TabelaSelecao);
    for (qint64 chave : m_selecionados)
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO ") + TContratoManutencaoDAO::TabelaSelecao +
                        QStringLiteral(" (PK_CONTRATO) VALUES (:K)"),
                    {{QStringLiteral("K"), chave}});
}

void TContratoManutencaoGerarNotaFiscalHandle::RegistraCobranca(TContrato* contrato, qint64 nota, const QDate& data,
                                                                const TKxDecimal& valor, bool append)
{
    TContratoItem* item = contrato->GetItems();
    TContratoItemCobranca* cobranca = item->GetItemCobranca();
    // A new charge row is appended when asked to, or when none exists. Otherwise the last row is
    // edited, and only its date, active flag and note are set.
    if (append || cobranca->IsEmpty()) {
        // Taken before Append, so the new row does not change the number it receives.
        const int parcela = cobranca->ProximaParcela();
        cobranca->Append();
        cobranca->SetFieldDecimal(TContratoItemCobranca::valorcobrado, RoundValue(valor));
        cobranca->SetFieldAsInteger(TContratoItemCobranca::fk_ItemCobranca,
                                    item->GetFieldAsLargeInt(TContratoItem::pk_ContratoItem));
        cobranca->SetFieldAsInteger(TContratoItemCobranca::numeroParcela, parcela);
    } else {
        cobranca->Last();
        cobranca->Edit();
    }
    cobranca->SetFieldAsDateTime(TContratoItemCobranca::dataCobranca, QDateTime(data, QTime()));
    cobranca->SetFieldAsBoolean(TContratoItemCobranca::ativo, true);
    // Under simulation the note key is 0, so the charge stays unlinked to any note.
    if (nota > 0)
        cobranca->SetFieldAsInteger(TContratoItemCobranca::fk_pedidoNota, nota);
    cobranca->Post();
}

void TContratoManutencaoGerarNotaFiscalHandle::CondicaoPagamento(TNotaSaida* nota, TContrato* contrato,
                                                                 const QDate& data)
{
    if (Simulacao)
        return;
    TContratoItem* item = contrato->GetItems();
    const qint64 propria = item->GetFieldAsLargeInt(TContratoItem::Fk_CondPagto);
    // An item with a period code at or above PrimeiroPeriodoAnual keeps the note's own payment
    // condition when it has a condition other than cash.
    if (item->GetFieldAsInteger(TContratoItem::fk_PeriodoCobranca) >= TContratoManutencaoHandle::PrimeiroPeriodoAnual &&
        propria > 0 && propria != TContratoManutencaoDAO::GetCondPagtoVista())
        return;
    const qint64 especial = TContratoManutencaoDAO::GetCondPagtoEspecial();
    // Every other case needs the special condition to be registered, and throwing here aborts the
    // whole run.
    if (especial <= 0)
        throw EKxError(QStringLiteral("-Não há condição de pagamento customizada (especial 5) cadastrada para as "
                                      "parcelas das notas dos contratos."));
    if (!nota->IsEditing())
        nota->Edit();
    nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, especial);
    TPedidoNotaCondPagto* parcelas = nota->GetCondPagtoCustom();
    const auto parcela = [&](const QDate& pagamento, const TKxDecimal& percentual) {
        parcelas->Append();
        parcelas->SetFieldAsInteger(TPedidoNotaCondPagto::fk_pedidonota,
                                    nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
        parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(pagamento, QTime()));
        parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual, percentual);
        parcelas->Post();
    };
    TContratoItemCondPgto* divisao = item->GetCondPgto();
    // With no split defined, a single installment of 100% falls due on the charge date.
    if (!divisao->Active() || divisao->IsEmpty()) {
        parcela(data, TKxDecimal::FromInt(100));
        return;
    }
    TBusinessPosicao posicao(divisao);
    // Each split row becomes one installment with its own date and percentage.
    for (divisao->First(); !divisao->Eof(); divisao->Next())
        parcela(divisao->GetFieldAsDateTime(TContratoItemCondPgto::datapagto).date(),
                divisao->GetFieldAsDecimal(TContratoItemCondPgto::percentual));
}

void TContratoManutencaoGerarNotaFiscalHandle::GeraNotas(const TFiltroFaturamento& filtro, bool todosClientes,
                                                         const QString& letraInicial, const QString& letraFinal)
{
    m_notas.clear();
    // The selection only applies when not billing every client and at least one contract is
    // marked.
    const bool porSelecao = !todosClientes && !m_selecionados.isEmpty();
    if (porSelecao)
        PreparaSelecao();
    std::unique_ptr<TKxDataSet> contratos =
        TContratoManutencaoDAO::GetSQLContratosFaturar(Empresa, m_dataProcessamento, filtro, porSelecao, letraInicial,
                                                       letraFinal)
            .CriaQuery();
    contratos->Open();
    struct TLinha {
        qint64 cliente;
        qint64 contrato;
    };
    // Rows are copied into memory and the query is released before any contract is loaded or
    // written.
    QVector<TLinha> linhas;
    for (contratos->First(); !contratos->Eof(); contratos->Next())
        linhas.append({contratos->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt(),
                       contratos->FieldByName(QStringLiteral("PK_CONTRATO"))->AsLargeInt()});
    contratos.reset();

    TNotaAberta aberta;
    aberta.Nova();
    QString numeros;
    // The destructor of TEsconde hides the wait indicator even when an exception leaves GeraNotas.
    KxWaitShow(MsgAguarde, int(linhas.size()));
    struct TEsconde {
        ~TEsconde() { KxWaitHide(); }
    } esconde;

    // The note takes the contracts billed in it as its reference.
    const auto referencia = [&] {
        if (Simulacao || !aberta.aberta)
            return;
        TNotaSaida* nota = aberta.nota.get();
        if (!nota->IsEditing())
            nota->Edit();
        nota->SetFieldAsString(TNotaSaida::referencia,
                               (QStringLiteral("REF.CONTRATO(S).: ") + numeros.left(numeros.size() - 1)).left(60));
    };
    const auto fecha = [&] {
        // Only a note that really holds data is saved. A new empty object then always replaces it.
        if (aberta.aberta && !Simulacao)
            SalvaNota(aberta.nota.get());
        aberta.Nova();
    };

    for (int i = 0; i < linhas.size(); ++i) {
        const TLinha& linha = linhas[i];
        TContrato contrato;
        // A contract that no longer loads is skipped, along with its progress step and its
        // client-change check.
        if (!contrato.LoadByPk(linha.contrato))
            continue;
        TBusinessSemValidacao semValidacao(&contrato);
        const QString numero = contrato.GetFieldAsString(TContrato::numeroContrato).trimmed();
        TCliForGeneric* cliente = contrato.GetCliFor();
        qint64 cobrado = contrato.GetFieldAsLargeInt(TContrato::fk_clifor);
        // When the contract bills the head office and the client has one, the note goes to the
        // head office and its name is read from ALLCLIFOR.
        if (contrato.GetFieldAsBoolean(TContrato::cobrancaPelaMatriz) && cliente && !cliente->IsEmpty() &&
            cliente->GetFieldAsLargeInt(TCliForGeneric::fk_matriz) > 0)
            cobrado = cliente->GetFieldAsLargeInt(TCliForGeneric::fk_matriz);
        QString nome = cliente && !cliente->IsEmpty() ? cliente->GetFieldAsString(TCliForGeneric::nome).trimmed()
                                                      : QString();
        if (cobrado != contrato.GetFieldAsLargeInt(TContrato::fk_clifor))
            nome = TSqlComando{QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :C"),
                               {{QStringLiteral("C"), cobrado}}}
                       .PrimeiroValor()
                       .toString()
                       .trimmed();
        // Every loaded contract's number is appended, whether or not any of its items gets billed.
        numeros += numero + QLatin1Char(',');
        const bool notaPorContrato = contrato.GetFieldAsInteger(TContrato::GeraNotaContrato) == 1;
        const bool separada = contrato.GetFieldAsBoolean(TContrato::gerarNotaSeparada);
        bool notaDoContrato = false;
        TContratoItem* item = contrato.GetItems();
        // Under a selection, only marked contracts bill items. Others are still posted and saved
        // below.
        const bool faturaItens = !porSelecao || m_selecionados.contains(linha.contrato);
        if (faturaItens && item->Active() && !item->IsEmpty()) {
            for (item->First(); !item->Eof(); item->Next()) {
                TBusinessSemValidacao semValidacaoItem(item);
                const QDate data =
                    TContratoManutencaoHandle::ProximaCobranca(item, item->GetItemCobranca()->UltimaCobranca());
                // The item is skipped when it has no next date, its date is after the processing
                // date, or the contract or item is not billable on it.
                if (!data.isValid() || data > m_dataProcessamento ||
                    !TContratoManutencaoHandle::ContratoFaturavel(&contrato, data) ||
                    !TContratoManutencaoHandle::ItemFaturavel(&contrato, m_dataProcessamento, data))
                    continue;
                const TKxDecimal preco = item->GetItemReajuste()->PrecoVigente();
                const bool temPreco = !preco.IsZero();
                // Saves the open note and restarts the reference list with this contract. It then
                // starts a note for the billed client, adds an entry to m_notas carrying the note
                // key only when not simulating, and sets the payment condition.
                const auto abre = [&] {
                    fecha();
                    numeros = numero + QLatin1Char(',');
                    TContratoManutencaoHandle::NovaNotaSaida(aberta.nota.get(), &contrato, Simulacao, cobrado);
                    aberta.aberta = !Simulacao;
                    TNotaGerada gerada;
                    gerada.nome = nome.left(60);
                    gerada.contrato = linha.contrato;
                    gerada.fk_clifor = cobrado;
                    gerada.vencimento = data;
                    if (aberta.aberta)
                        gerada.nota = aberta.nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
                    m_notas << gerada;
                    CondicaoPagamento(aberta.nota.get(), &contrato, data);
                };
                if (notaPorContrato) {
                    // One note for the contract: each item still passes its own
                    // checks above; the first due one opens the note.
                    if (!notaDoContrato) {
                        abre();
                        notaDoContrato = true;
                    }
                } else {
                    // The key is the billed client's key, then the ISO date, then "1" or "0".
                    // Items of client 42 due on one date, not separate, share a key ending in "0".
                    const QString chave = QString::number(cobrado) + data.toString(Qt::ISODate) +
                                          (separada ? QStringLiteral("1") : QStringLiteral("0"));
                    // A separate-note contract opens a new note for every due item, even when the
                    // key is unchanged.
                    if (aberta.chave != chave || separada) {
                        abre();
                        aberta.chave = chave;
                    }
                }
                TContratoManutencaoHandle::FaturaItem(m_notas, &contrato, Simulacao, aberta.nota.get());
                const qint64 chaveNota =
                    aberta.aberta ? aberta.nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota) : 0;
                // With a price, the charge is quantity times price rounded to 4 decimals, so 3 ×
                // 10.5 gives 31.5. Extra expenses are billed with it.
                if (temPreco) {
                    referencia();
                    if (!Simulacao)
                        RegistraCobranca(&contrato, chaveNota, data,
                                         RoundDecimals(item->GetFieldAsDecimal(TContratoItem::quantidade) * preco, 4),
                                         true);
                    TContratoManutencaoHandle::FaturaDespesasExtras(m_notas, &contrato, Simulacao, data,
                                                                    aberta.nota.get());
                } else {
                    // Without a price, a zero charge row is still recorded in every mode,
                    // including Simulacao.
                    RegistraCobranca(&contrato, chaveNota, data, TKxDecimal(), true);
                }
                if (!item->IsEditing())
                    item->Edit();
                // The next date is worked out from the date just billed, which moves the item past
                // this charge.
                item->SetFieldAsDateTime(TContratoItem::dataProximaCobranca,
                                         QDateTime(TContratoManutencaoHandle::ProximaCobranca(item, data), QTime()));
                item->Post();
            }
            item->First();
        }
        // A per-contract note is closed once all of the contract's items have been walked.
        if (notaPorContrato && notaDoContrato)
            fecha();
        if (contrato.IsEditing())
            contrato.Post();
        contrato.ApplyUpdates(0);
        KxWaitStep();
        // A client's contracts share the open note; the next client starts anew.
        const bool mesmoCliente = i + 1 < linhas.size() && linhas[i + 1].cliente == cobrado;
        if (!mesmoCliente) {
            fecha();
            numeros.clear();
        }
    }
    fecha();
}

void TContratoManutencaoGerarNotaFiscalHandle::Executa(const TFiltroFaturamento& filtro, bool todosClientes,
                                                       const QString& letraInicial, const QString& letraFinal)
{
    // Each attempt opens a fresh transaction. GeraNotas clears m_notas, so a rerun does not repeat
    // entries.
    for (int tentativa = 1;; ++tentativa) {
        try {
            TKxTransacao transacao;
            GeraNotas(filtro, todosClientes, letraInicial, letraFinal);
            // Simulation discards everything and returns before the forecast deletion.
            if (Simulacao) {
                transacao.Rollback();
                return;
            }
            transacao.Commit();
            break;
        } catch (const EKxDatabaseError& erro) {
            // Another workstation billed the same items meanwhile: the run is
            // made again on what the database holds now (nothing is asked in it).
            if (!erro.IsUpdateConflict() || tentativa >= kTentativas)
                throw;
        }
    }
    // The notes now saved replace the month's forecast.
    TKxTransacao transacao;
    // Runs in its own transaction, only after the notes have been committed.
    ExcluiPrevisoesMes(Empresa, m_dataProcessamento);
    transacao.Commit();
}

QDate TContratoManutencaoGerarNotaFiscalHandle::VencimentoPrevisao(const QDate& vencimento, const QDate& mes)
{
    const QDate primeiro(mes.year(), mes.month(), 1);
    // Days up to 28 are kept. Day 29 or later becomes the month's last day, so day 31 moved into
    // February of a non-leap year gives 28, and day 29 moved into April gives 30.
    const int dia = vencimento.day() < 29 ? vencimento.day() : primeiro.daysInMonth();
    return QDate(mes.year(), mes.month(), qMin(dia, primeiro.daysInMonth()));
}

void TContratoManutencaoGerarNotaFiscalHandle::ExcluiPrevisoesMes(int empresa, const QDate& mes)
{
    // Only the company's own forecast: another company's billing keeps its titles.
    const QDate primeiro(mes.year(), mes.month(), 1);
    // Covers the month from its first day to its last day.
    const QVariantMap parametros{{QStringLiteral("TIPO"), TipoDocPrevisao},
                                 {QStringLiteral("EMPRESA"), empresa},
                                 {QStringLiteral("INICIO"), primeiro},
                                 {QStringLiteral("FIM"), primeiro.addMonths(1).addDays(-1)}};
    const QString titulos = QStringLiteral("SELECT PK_CREC FROM FINCREC WHERE FK_TIPODOC = :TIPO AND FK_EMPRESAS = :EMPRESA "
                                           "AND DTVENCIMENTO BETWEEN :INICIO AND :FIM");
    TKxConnection* conexao = GetDefaultConnection();
    // Apportionment rows go first, selected through the same title query, while the titles they
    // point to still exist.
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM FINCRECAPROPRATEIO WHERE FK_CREC IN (") + titulos + QStringLiteral(")"),
                parametros);
    kxsql::Exec(conexao,
                QStringLiteral("DELETE FROM FINCREC WHERE FK_TIPODOC = :TIPO AND FK_EMPRESAS = :EMPRESA "
                               "AND DTVENCIMENTO BETWEEN :INICIO AND :FIM"),
                parametros);
}

int TContratoManutencaoGerarNotaFiscalHandle::GeraTitulosPrevisao(const QDate& mes)
{
    if (!mes.isValid())
        throw EKxError(QStringLiteral("-Data inválida para a previsão financeira."));
    // Falls back to the session's company when Empresa is not positive.
    const int empresa = Empresa > 0 ? Empresa : RunTimeSession()->GetERPInfo()->IdEmpresa;
    {
        // The deletion commits alone, before any title is made.
        TKxTransacao transacao;
        ExcluiPrevisoesMes(empresa, mes);
        transacao.Commit();
    }
    // Every apportionment line uses this default appropriation.
    TEntidadeCustom::Ptr<TfinPreferencia> preferencia = TEntidadeCustom::Create<TfinPreferencia>();
    preferencia->CarregaPreferencia(QStringLiteral("CR"), empresa);
    const int apropriacao = preferencia->ApropFinanPadrao();
    const QDate hoje = QDate::currentDate();
    KxWaitShow(MsgAguardePrevisao, int(m_notas.size()));
    struct TEsconde {
        ~TEsconde() { KxWaitHide(); }
    } esconde;
    int gerados = 0;
    for (const TNotaGerada& nota : m_notas) {
        // Each title commits in its own transaction. An error stops the loop but keeps the titles
        // already committed.
        try {
            TKxTransacao transacao;
            TEntidadeCustom::Ptr<TfinCRec> titulo = TContasReceberHandle::GeraTitulo(
                QString::number(nota.contrato) + QStringLiteral("/01"), empresa, VencimentoPrevisao(nota.vencimento, mes),
                RoundValue(nota.valor), empresa, int(nota.fk_clifor), QStringLiteral("R$"), hoje, DescricaoPrevisao,
                TipoDocPrevisao, OrigemPrevisao, nota.contrato, QDate(), QDate(), 0, TKxDecimal(), QString());
            TKxDataSet* ds = titulo->DataSet();
            // The title row is posted before its apportionment is inserted.
            ds->Post();
            TEntidadeCustom* rateio = titulo->Rateio();
            rateio->Insert();
            TKxDataSet* linha = rateio->GetValidQry();
            linha->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(apropriacao);
            linha->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(RoundValue(nota.valor));
            // The apportionment is saved before the title, and a failed save of either throws its
            // error text.
            if (!rateio->Save())
                throw EKxError(rateio->ErrorText());
            if (!titulo->Save())
                throw EKxError(titulo->ErrorText());
            fincrec::AplicaAgora(ds);
            transacao.Commit();
            ++gerados;
        } catch (const EKxAbort&) {
            // Aborts pass through unchanged. Any other error is wrapped with the process-error
            // prefix.
            throw;
        } catch (const EKxError& erro) {
            throw EKxError(QStringLiteral("-Erro no processo!\r\n>> ") + erro.Message());
        }
        KxWaitStep();
    }
    // Counts only titles whose transaction committed.
    return gerados;
}
