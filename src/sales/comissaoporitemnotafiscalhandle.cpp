/*
 * Drives the dialog that assigns sellers to the items of an order/note or contract and marks the
 * installments each share earns on. Six query sets work together: available sellers; selected
 * sellers, with rows added in memory flagged '1'; seller relationships; items still available to
 * the current seller; the shares, filtered to the current seller; and the installment marks. Abre
 * loads these sets in a fixed order, and later edits stay in memory. Grava writes the shares and
 * marks through fresh queries, moving the keys of newly appended shares onto their marks.
 * GeraAutomatico is separate: for orders and notes only, it inserts the missing shares directly.
 */
#include "comissaoporitemnotafiscalhandle.h"

#include "comissaoporitemnotafiscaldao.h"
#include "comissaopornotafiscalhandle.h"

#include "empresa.h"
#include "estoque.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "logprecomedio.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QSet>
#include <QVector>

#include <algorithm>

// Every set starts as a query with empty text. The Carrega methods apply the real statements
// later.
TComissaoPorItemNotaFiscalHandle::TComissaoPorItemNotaFiscalHandle()
    : m_disponiveis(TKxDataSet::CreateQuery(QString()))
    , m_selecionados(TKxDataSet::CreateQuery(QString()))
    , m_relacionamentos(TKxDataSet::CreateQuery(QString()))
    , m_itensDisponiveis(TKxDataSet::CreateQuery(QString()))
    , m_itens(TKxDataSet::CreateQuery(QString()))
    , m_parcelas(TKxDataSet::CreateQuery(QString()))
{
    // The sellers' list is no table of its own: a seller added in memory keeps his own key.
    m_selecionados->SetRefreshCache(false);
}

TComissaoPorItemNotaFiscalHandle::~TComissaoPorItemNotaFiscalHandle() = default;

// Works on the order/note tables only. Sellers come in the order of their first stored share. When
// there are none, the client's sellers for the date are used, and when there are still none,
// nothing is inserted. Each seller then receives one share, with scope '0' and value '0', for
// every item of the document that they do not hold yet.
void TComissaoPorItemNotaFiscalHandle::GeraAutomatico(qint64 cliente, qint64 documento, const QDate& data)
{
    TKxConnection* conexao = GetDefaultConnection();
    const QVariantMap doc{{QStringLiteral("DOC"), documento}};
    QVector<qint64> vendedores;
    QSet<QPair<qint64, qint64>> cotas;  // (seller, item) already stored
    for (const kxsql::TRow& linha :
         kxsql::Select(conexao,
                       QStringLiteral("SELECT iv.FK_VENDEDOR, iv.FK_ITEMPEDIDONOTA FROM ITEMPEDIDONOTAVENDEDOR iv "
                                      "INNER JOIN ITEMPEDIDONOTA i ON (i.PK_ITEMPEDIDONOTA = iv.FK_ITEMPEDIDONOTA) "
                                      "WHERE i.FK_PEDIDONOTA = :DOC ORDER BY iv.PK_PEDIDONOTAVENDEDOR"),
                       doc)) {
        // A null seller still enters the pair set as key 0, but is never added to the seller list.
        const qint64 vendedor = kxsql::Key(linha.value(0));
        cotas.insert({vendedor, kxsql::Key(linha.value(1))});
        if (vendedor != 0 && !vendedores.contains(vendedor))
            vendedores.append(vendedor);
    }
    if (vendedores.isEmpty())
        vendedores = TComissaoPorNotaFiscalHandle::VendedoresCliente(cliente, data);
    if (vendedores.isEmpty())
        return;
    const QVector<kxsql::TRow> itens = kxsql::Select(
        conexao,
        QStringLiteral("SELECT PK_ITEMPEDIDONOTA FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = :DOC "
                       "ORDER BY PK_ITEMPEDIDONOTA"),
        doc);
    for (qint64 vendedor : vendedores) {
        for (const kxsql::TRow& item : itens) {
            const qint64 chaveItem = kxsql::Key(item.value(0));
            // For example, with sellers A and B, items 1 and 2, and A already holding item 1, the
            // inserts are (A,2), (B,1) and (B,2).
            if (cotas.contains({vendedor, chaveItem}))
                continue;
            // Each insert takes a fresh key from the table's generator through NextID.
            kxsql::Exec(conexao,
                        QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, "
                                       "FK_VENDEDOR, ESCOPOCOMISSAO, VALORITEM) VALUES (:PK, :ITEM, :VENDEDOR, '0', '0')"),
                        {{QStringLiteral("PK"), conexao->NextID(QStringLiteral("ITEMPEDIDONOTAVENDEDOR"), true)},
                         {QStringLiteral("ITEM"), chaveItem},
                         {QStringLiteral("VENDEDOR"), vendedor}});
            cotas.insert({vendedor, chaveItem});
        }
    }
}

namespace comissaoporitem {

// A null key reads as 0. Numero does the same with an int.
qint64 Chave(const TKxDataSet* dataSet, const QString& campo)
{
    const TKxField* field = dataSet->FieldByName(campo);
    return field->IsNull() ? 0 : field->AsLargeInt();
}

int Numero(const TKxDataSet* dataSet, const QString& campo)
{
    const TKxField* field = dataSet->FieldByName(campo);
    return field->IsNull() ? 0 : field->AsInteger();
}

// Deletes the rows the test picks, leaving the set on its first row.
template <class F>
void ExcluiSe(TKxDataSet* dataSet, F exclui)
{
    // The loop relies on Delete leaving the cursor on the following row, so only a kept row calls
    // Next. Calling Next after a delete would skip the row that follows each deleted one.
    dataSet->First();
    while (!dataSet->Eof()) {
        if (exclui())
            dataSet->Delete();
        else
            dataSet->Next();
    }
    dataSet->First();
}

const QString kVendedor = QStringLiteral("FK_VENDEDOR");
const QString kParcela = QStringLiteral("PARCELA");
// These are the five share columns that CopiaValores copies from one share to the others.
const QStringList kParametros = {QStringLiteral("PERCCOMISSAO"), QStringLiteral("PERCBASECOMISSAO"),
                                 QStringLiteral("VALORFIXOCOMISSAO"), QStringLiteral("ESCOPOCOMISSAO"),
                                 QStringLiteral("VALORITEM")};

} // namespace comissaoporitem

using TItemDAO = TComissaoPorItemNotaFiscalDAO;

// The order matters. Relationships load before any seller is added, because AdicionaRelacionados
// reads them. Selected sellers load before available ones, so that the available list excludes
// them. Client sellers are added only to an empty selection, and the available list is then
// reloaded to exclude the sellers just added.
void TComissaoPorItemNotaFiscalHandle::Abre(qint64 cliente, qint64 documento, const QDate& data, bool contrato)
{
    m_contrato = contrato;
    CarregaRelacionamentos(data);
    CarregaVendedoresSelecionados(documento);
    CarregaVendedoresDisponiveis(ListaVendedoresSelecionados());
    CarregaItensDisponiveis(documento, QString());
    CarregaItensSelecionados(documento);
    CarregaParcelas(documento);
    AdicionaVendedoresCliente(cliente);
    CarregaVendedoresDisponiveis(ListaVendedoresSelecionados());
}

// IsEmpty on the shares tests the first seller's filtered shares. So automatiza fills every
// seller's items only when there are sellers and the first of them holds no share yet.
void TComissaoPorItemNotaFiscalHandle::MostraItens(const QDate& data, bool automatiza)
{
    if (!m_selecionados->Active())
        return;
    m_selecionados->First();
    FiltraVendedorAtual();
    AtualizaItensDisponiveis();
    if (automatiza && !m_selecionados->IsEmpty() && m_itens->IsEmpty())
        MarcaTodos(data);
}

void TComissaoPorItemNotaFiscalHandle::CarregaVendedoresDisponiveis(const QString& lista)
{
    // The statement's text and parameters are applied to the existing set, which is then reopened.
    TItemDAO::SQLVendedoresDisponiveis(lista).AplicaEm(m_disponiveis.get());
    m_disponiveis->Open();
}

void TComissaoPorItemNotaFiscalHandle::CarregaVendedoresSelecionados(qint64 documento)
{
    // The document key is kept so that AtualizaItensDisponiveis can reload the available items
    // without being given the key again.
    m_documento = documento;
    TItemDAO::SQLVendedoresSelecionados(documento, m_contrato).AplicaEm(m_selecionados.get());
    m_selecionados->Open();
}

void TComissaoPorItemNotaFiscalHandle::CarregaRelacionamentos(const QDate& data)
{
    TItemDAO::SQLRelacionamentos(data).AplicaEm(m_relacionamentos.get());
    m_relacionamentos->Open();
}

void TComissaoPorItemNotaFiscalHandle::CarregaItensDisponiveis(qint64 documento, const QString& lista)
{
    m_documento = documento;
    TItemDAO::SQLItensDisponiveis(documento, lista, m_contrato).AplicaEm(m_itensDisponiveis.get());
    m_itensDisponiveis->Open();
}

void TComissaoPorItemNotaFiscalHandle::CarregaItensSelecionados(qint64 documento)
{
    m_documento = documento;
    TItemDAO::SQLItensSelecionados(documento, m_contrato).AplicaEm(m_itens.get());
    m_itens->Open();
}

void TComissaoPorItemNotaFiscalHandle::CarregaParcelas(qint64 documento)
{
    TItemDAO::SQLParcelasItens(documento, m_contrato).AplicaEm(m_parcelas.get());
    m_parcelas->Open();
}

// Gives a text such as "12,40," with a trailing comma, the form ExcluiChaves takes, and leaves the
// cursor on the first seller.
QString TComissaoPorItemNotaFiscalHandle::ListaVendedoresSelecionados()
{
    QString lista;
    if (!m_selecionados->Active())
        return lista;
    for (m_selecionados->First(); !m_selecionados->Eof(); m_selecionados->Next())
        lista += QString::number(comissaoporitem::Chave(m_selecionados.get(), QStringLiteral("PK_CLIFOR"))) +
                 QLatin1Char(',');
    m_selecionados->First();
    return lista;
}

QString TComissaoPorItemNotaFiscalHandle::ListaItensSelecionados()
{
    QString lista;
    if (!m_itens->Active())
        return lista;
    // CheckBrowseMode posts any pending edit so it is counted. Because the shares are filtered,
    // the list holds only the current seller's items, so items that other sellers hold stay
    // available to this seller.
    m_itens->CheckBrowseMode();
    const QString item = TItemDAO::ItemDaCota(m_contrato);
    for (m_itens->First(); !m_itens->Eof(); m_itens->Next())
        lista += QString::number(comissaoporitem::Chave(m_itens.get(), item)) + QLatin1Char(',');
    m_itens->First();
    return lista;
}

// The scan goes by row index through ValueAt, so the cursor of the selected sellers, and with it
// the current seller, does not move.
bool TComissaoPorItemNotaFiscalHandle::Selecionado(qint64 vendedor) const
{
    const int campo = m_selecionados->FieldByName(QStringLiteral("PK_CLIFOR"))->Index();
    for (int linha = 0; linha < m_selecionados->RecordCount(); ++linha) {
        if (m_selecionados->ValueAt(linha, campo).toLongLong() == vendedor)
            return true;
    }
    return false;
}

// '1' in AdicionadoPeloSistema tells this row from the '0' rows read from the database.
void TComissaoPorItemNotaFiscalHandle::InsereVendedor(qint64 vendedor, const QString& nome)
{
    m_selecionados->Append();
    m_selecionados->FieldByName(QStringLiteral("PK_CLIFOR"))->SetValue(vendedor);
    m_selecionados->FieldByName(QStringLiteral("NOME"))->SetValue(nome);
    m_selecionados->FieldByName(QStringLiteral("AdicionadoPeloSistema"))->SetValue(QStringLiteral("1"));
    m_selecionados->Post();
}

// Adds the seller under the available list's cursor. A zero key or a seller already selected is
// ignored. The available list is not reloaded here.
void TComissaoPorItemNotaFiscalHandle::AdicionaVendedor()
{
    if (!m_disponiveis->Active() || m_disponiveis->IsEmpty())
        return;
    const qint64 vendedor = comissaoporitem::Chave(m_disponiveis.get(), QStringLiteral("PK_CLIFOR"));
    if (vendedor == 0 || Selecionado(vendedor))
        return;
    InsereVendedor(vendedor, m_disponiveis->FieldByName(QStringLiteral("NOME"))->AsString());
}

// Only relationship rows whose central seller is the given one count. A zero key, or a relative
// already selected, is skipped, so a relation listed twice inserts that relative once.
void TComissaoPorItemNotaFiscalHandle::AdicionaRelacionados(qint64 vendedor)
{
    if (!m_relacionamentos->Active())
        return;
    QVector<QPair<qint64, QString>> relacionados;
    for (m_relacionamentos->First(); !m_relacionamentos->Eof(); m_relacionamentos->Next()) {
        if (comissaoporitem::Chave(m_relacionamentos.get(), QStringLiteral("FK_CLIFORCENTRAL")) == vendedor)
            relacionados << qMakePair(
                comissaoporitem::Chave(m_relacionamentos.get(), QStringLiteral("FK_CLIFORRELACIONADOS")),
                m_relacionamentos->FieldByName(QStringLiteral("NOME"))->AsString());
    }
    for (const auto& relacionado : relacionados) {
        if (relacionado.first != 0 && !Selecionado(relacionado.first))
            InsereVendedor(relacionado.first, relacionado.second);
    }
}

// Works only when nobody is selected yet. A client seller is inserted only if Locate finds them in
// the available list, which also supplies the name; Locate moves that list's cursor. Relatives are
// added after all the direct sellers.
void TComissaoPorItemNotaFiscalHandle::AdicionaVendedoresCliente(qint64 cliente)
{
    if (!m_selecionados->IsEmpty())
        return;
    std::unique_ptr<TKxDataSet> doCliente = TItemDAO::SQLVendedoresCliente(cliente).CriaQuery();
    doCliente->Open();
    QVector<qint64> vendedores;
    for (doCliente->First(); !doCliente->Eof(); doCliente->Next())
        vendedores << comissaoporitem::Chave(doCliente.get(), comissaoporitem::kVendedor);
    for (qint64 vendedor : vendedores) {
        if (m_disponiveis->Active() && m_disponiveis->Locate(QStringLiteral("PK_CLIFOR"), vendedor) &&
            !Selecionado(vendedor))
            InsereVendedor(vendedor, m_disponiveis->FieldByName(QStringLiteral("NOME"))->AsString());
    }
    for (qint64 vendedor : vendedores)
        AdicionaRelacionados(vendedor);
}

void TComissaoPorItemNotaFiscalHandle::RemoveVendedor()
{
    if (m_selecionados->Active() && !m_selecionados->IsEmpty())
        m_selecionados->Delete();
}

qint64 TComissaoPorItemNotaFiscalHandle::VendedorAtual() const
{
    // Zero when there is no seller, which makes FiltraVendedorAtual filter on FK_VENDEDOR = 0.
    if (!m_selecionados->Active() || m_selecionados->IsEmpty())
        return 0;
    return comissaoporitem::Chave(m_selecionados.get(), QStringLiteral("PK_CLIFOR"));
}

void TComissaoPorItemNotaFiscalHandle::FiltraVendedorAtual()
{
    if (!m_itens->Active())
        return;
    // A pending edit is posted before the filter changes.
    m_itens->CheckBrowseMode();
    m_itens->SetFilter(QStringLiteral("FK_VENDEDOR = %1").arg(VendedorAtual()));
    m_itens->SetFiltered(true);
    m_itens->First();
}

void TComissaoPorItemNotaFiscalHandle::AtualizaItensDisponiveis()
{
    CarregaItensDisponiveis(m_documento, ListaItensSelecionados());
}

qint64 TComissaoPorItemNotaFiscalHandle::CotaAtual() const
{
    if (!m_itens->Active() || m_itens->IsEmpty())
        return 0;
    return comissaoporitem::Chave(m_itens.get(), TItemDAO::ChaveCota(m_contrato));
}

// Adds a share for the current seller from the item under the available list's cursor, and does
// nothing without a seller or an available item. For an order or note with the commercial
// preference ComissaoFaixaCusto set to "1", the percentage comes from the cost range. Otherwise
// the three parameters are left null.
void TComissaoPorItemNotaFiscalHandle::AdicionaItem(const QDate& data)
{
    const qint64 vendedor = VendedorAtual();
    if (vendedor == 0 || !m_itensDisponiveis->Active() || m_itensDisponiveis->IsEmpty())
        return;
    TKxDecimal percentual;
    bool porFaixa = false;
    if (!m_contrato) {
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        TPrefComercial* preferencias = empresa ? empresa->GetPrefComercial() : nullptr;
        porFaixa = preferencias &&
                   preferencias->GetFieldAsString(TPrefComercial::ComissaoFaixaCusto).trimmed() == QLatin1String("1");
        if (porFaixa)
            percentual = PercentualFaixaCusto(data);
    }
    const QString chaveItem = TItemDAO::ChaveItem(m_contrato);
    m_itens->Append();
    m_itens->FieldByName(TItemDAO::ItemDaCota(m_contrato))
        ->SetValue(m_itensDisponiveis->FieldByName(chaveItem)->Value());
    m_itens->FieldByName(QStringLiteral("FK_PRODUTO"))
        ->SetValue(m_itensDisponiveis->FieldByName(QStringLiteral("FK_PRODUTO"))->Value());
    m_itens->FieldByName(QStringLiteral("DESCRICAO"))
        ->SetValue(m_itensDisponiveis->FieldByName(QStringLiteral("DESCRICAO"))->Value());
    m_itens->FieldByName(comissaoporitem::kVendedor)->SetValue(vendedor);
    m_itens->FieldByName(QStringLiteral("ESCOPOCOMISSAO"))->SetValue(QStringLiteral("0"));
    m_itens->FieldByName(QStringLiteral("VALORITEM"))->SetValue(QStringLiteral("0"));
    // The new share starts with no parameters of its own, and the range percentage is written
    // afterwards.
    for (const char* campo : {"PERCCOMISSAO", "PERCBASECOMISSAO", "VALORFIXOCOMISSAO"})
        m_itens->FieldByName(QString::fromLatin1(campo))->Clear();
    if (porFaixa)
        m_itens->FieldByName(QStringLiteral("PERCCOMISSAO"))->SetAsBCD(percentual);
    m_itens->Post();
}

void TComissaoPorItemNotaFiscalHandle::ExcluiMarcas(qint64 cota)
{
    if (!m_parcelas->Active())
        return;
    const QString fk = TItemDAO::CotaDaParcela(m_contrato);
    comissaoporitem::ExcluiSe(m_parcelas.get(), [&] { return comissaoporitem::Chave(m_parcelas.get(), fk) == cota; });
}

void TComissaoPorItemNotaFiscalHandle::RemoveItem()
{
    if (!m_itens->Active() || m_itens->IsEmpty())
        return;
    // The marks are removed first, while the share's key can still be read from the current row.
    ExcluiMarcas(CotaAtual());
    m_itens->Delete();
    m_itens->First();
}

// For each selected seller, the available items are added one at a time and the list is reloaded
// after each, because adding a share removes that item from the current seller's list. For
// example, three items give three adds and four reloads. Controls stay disabled during the loop,
// are re-enabled before an exception is rethrown, and the cursor ends on the first seller.
void TComissaoPorItemNotaFiscalHandle::MarcaTodos(const QDate& data)
{
    if (!m_selecionados->Active())
        return;
    m_itens->DisableControls();
    m_selecionados->DisableControls();
    try {
        for (m_selecionados->First(); !m_selecionados->Eof(); m_selecionados->Next()) {
            FiltraVendedorAtual();
            AtualizaItensDisponiveis();
            while (!m_itensDisponiveis->IsEmpty()) {
                m_itensDisponiveis->First();
                AdicionaItem(data);
                AtualizaItensDisponiveis();
            }
        }
        m_selecionados->First();
        FiltraVendedorAtual();
        AtualizaItensDisponiveis();
    } catch (...) {
        m_selecionados->EnableControls();
        m_itens->EnableControls();
        throw;
    }
    m_selecionados->EnableControls();
    m_itens->EnableControls();
}

// Removes every share of the current seller, together with its marks, always taking the first
// filtered row until none remain, and then makes their items available again.
void TComissaoPorItemNotaFiscalHandle::DesmarcaTodos()
{
    if (!m_itens->Active())
        return;
    FiltraVendedorAtual();
    while (!m_itens->IsEmpty()) {
        m_itens->First();
        RemoveItem();
    }
    AtualizaItensDisponiveis();
}

void TComissaoPorItemNotaFiscalHandle::MarcaParcela(int parcela)
{
    const qint64 cota = CotaAtual();
    // The number is marked only once per share. Without a current share, nothing is marked.
    if (cota == 0 || !m_parcelas->Active() || ParcelasMarcadas().contains(parcela))
        return;
    m_parcelas->Append();
    m_parcelas->FieldByName(TItemDAO::CotaDaParcela(m_contrato))->SetValue(cota);
    m_parcelas->FieldByName(comissaoporitem::kParcela)->SetValue(parcela);
    m_parcelas->Post();
}

void TComissaoPorItemNotaFiscalHandle::DesmarcaParcela(int parcela)
{
    const qint64 cota = CotaAtual();
    if (cota == 0 || !m_parcelas->Active())
        return;
    const QString fk = TItemDAO::CotaDaParcela(m_contrato);
    // Deletes, in memory, the current share's marks that carry this installment number.
    comissaoporitem::ExcluiSe(m_parcelas.get(), [&] {
        return comissaoporitem::Chave(m_parcelas.get(), fk) == cota &&
               comissaoporitem::Numero(m_parcelas.get(), comissaoporitem::kParcela) == parcela;
    });
}

// The scan goes by index, so neither the share cursor nor the mark cursor moves.
QSet<int> TComissaoPorItemNotaFiscalHandle::ParcelasMarcadas() const
{
    QSet<int> marcadas;
    const qint64 cota = CotaAtual();
    if (cota == 0 || !m_parcelas->Active())
        return marcadas;
    const int fk = m_parcelas->FieldByName(TItemDAO::CotaDaParcela(m_contrato))->Index();
    const int numero = m_parcelas->FieldByName(comissaoporitem::kParcela)->Index();
    for (int linha = 0; linha < m_parcelas->RecordCount(); ++linha) {
        if (m_parcelas->ValueAt(linha, fk).toLongLong() == cota)
            marcadas.insert(m_parcelas->ValueAt(linha, numero).toInt());
    }
    return marcadas;
}

// Needs at least two shares for the current seller and the user's yes. The five parameters and the
// mark numbers of the current share are copied to every share of that seller, itself included, and
// each share's marks are replaced.
bool TComissaoPorItemNotaFiscalHandle::CopiaValores()
{
    if (!m_itens->Active() || m_itens->RecordCount() <= 1)
        return false;
    if (Pergunta(QStringLiteral("Deseja informar estes mesmos parâmetros para todos os ítens ?")) != IDYES)
        return false;
    m_itens->CheckBrowseMode();
    QVector<QVariant> valores;
    for (const QString& campo : comissaoporitem::kParametros)
        valores << m_itens->FieldByName(campo)->Value();
    // The numbers are taken from the current share before the loop moves the cursor, and are
    // sorted so that marks are appended in ascending order.
    QList<int> numeros = ParcelasMarcadas().values();
    std::sort(numeros.begin(), numeros.end());
    for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
        m_itens->Edit();
        for (int i = 0; i < comissaoporitem::kParametros.size(); ++i)
            m_itens->FieldByName(comissaoporitem::kParametros.at(i))->SetValue(valores.at(i));
        m_itens->Post();
        // CotaAtual now refers to the share under the loop's cursor.
        ExcluiMarcas(CotaAtual());
        for (int numero : numeros)
            MarcaParcela(numero);
    }
    m_itens->First();
    return true;
}

// Works on the item under the available list's cursor. Markup = (unit price − discount) / average
// cost × 100 − 100, rounded to two decimals. For example, 120 with 10% off gives 108, and a cost
// of 90 gives a markup of 20,00, which then selects its range. With no positive cost or no range,
// the result is 0 at four decimals.
TKxDecimal TComissaoPorItemNotaFiscalHandle::PercentualFaixaCusto(const QDate& data)
{
    if (!m_itensDisponiveis->Active() || m_itensDisponiveis->IsEmpty())
        return TKxDecimal(0, 4);
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    const int codigoEmpresa = empresa ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas) : 0;
    int chaveCusto = 0;
    const TKxDecimal custo = TEstoque::CustoMedioComChave(
        codigoEmpresa, m_itensDisponiveis->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString(), data, chaveCusto);
    auto decimal = [this](const char* campo) {
        const TKxField* field = m_itensDisponiveis->FindField(QString::fromLatin1(campo));
        // A missing column (contract items have no PERCDESCONTO) or a null value reads as 0.
        return field && !field->IsNull() ? field->AsBCD() : TKxDecimal(0, 0);
    };
    TKxDecimal percentual(0, 4);
    // Without a cost there is no markup: no range applies.
    if (custo.Sign() > 0) {
        const TKxDecimal unitario = decimal("VLRUNITARIO");
        const TKxDecimal desconto =
            RoundByMask(QStringLiteral("0.000000"), unitario * decimal("PERCDESCONTO") / TKxDecimal::FromInt(100));
        const TKxDecimal markup =
            RoundDecimals((unitario - desconto) / custo * TKxDecimal::FromInt(100) - TKxDecimal::FromInt(100), 2);
        const QVariant faixa = TItemDAO::SQLFaixaComissao(markup).PrimeiroValor();
        if (faixa.isValid() && !faixa.isNull())
            percentual = faixa.value<TKxDecimal>();
    }
    TLogPrecoMedio log;
    // A cost-log row is written and applied at once, outside Grava, whether or not a range was
    // found. It records the date, the cost record's key, the item key (0 for a contract) and the
    // cost.
    log.LoadByPk(-1);
    log.Append();
    log.SetFieldAsDateTime(TLogPrecoMedio::Data, QDateTime(data, QTime()));
    log.SetFieldAsInteger(TLogPrecoMedio::Fk_precomedio, chaveCusto);
    log.SetFieldAsInteger(TLogPrecoMedio::Fk_item,
                          m_contrato ? 0
                                     : int(comissaoporitem::Chave(m_itensDisponiveis.get(),
                                                                  TItemDAO::ChaveItem(false))));
    log.SetFieldAsString(TLogPrecoMedio::Tabelas, QStringLiteral("ItemPedidoNota"));
    log.SetFieldDecimal(TLogPrecoMedio::Precomedio, custo);
    log.Post();
    log.ApplyUpdates(0);
    return percentual;
}

void TComissaoPorItemNotaFiscalHandle::Grava(qint64 documento)
{
    using comissaoporitem::Chave;
    using comissaoporitem::Numero;
    const QString chaveCota = TItemDAO::ChaveCota(m_contrato);
    const QString itemCota = TItemDAO::ItemDaCota(m_contrato);
    const QString cotaParcela = TItemDAO::CotaDaParcela(m_contrato);

    m_itens->CheckBrowseMode();
    m_itens->DisableControls();
    // The filter is lifted so that every seller's shares are written, not only the current
    // seller's.
    m_itens->SetFiltered(false);
    struct TMarca {
        qint64 Cota;
        int Parcela;
    };
    // This snapshot of all marks is taken before any change. The keys of newly appended shares are
    // moved into it later.
    QVector<TMarca> marcasTrabalho;
    if (m_parcelas->Active()) {
        m_parcelas->CheckBrowseMode();
        for (m_parcelas->First(); !m_parcelas->Eof(); m_parcelas->Next())
            marcasTrabalho.append({Chave(m_parcelas.get(), cotaParcela), Numero(m_parcelas.get(), comissaoporitem::kParcela)});
    }
    try {
        std::unique_ptr<TKxDataSet> gravadas = TItemDAO::SQLItensVendedorDocumento(documento, m_contrato).CriaQuery();
        std::unique_ptr<TKxDataSet> marcas = TItemDAO::SQLParcelasItens(documento, m_contrato).CriaQuery();
        gravadas->RemembersWrites = true;
        marcas->RemembersWrites = true;
        gravadas->Open();
        marcas->Open();

        QSet<qint64> cotasTrabalho;
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next())
            cotasTrabalho.insert(Chave(m_itens.get(), chaveCota));
        // Shares gone from the dialog go with all their stored marks, the marks first.
        QSet<qint64> removidas;
        for (gravadas->First(); !gravadas->Eof(); gravadas->Next()) {
            if (!cotasTrabalho.contains(Chave(gravadas.get(), chaveCota)))
                removidas.insert(Chave(gravadas.get(), chaveCota));
        }
        // The marks of removed shares are deleted and applied before the shares themselves,
        // because the marks point at them.
        if (!removidas.isEmpty()) {
            comissaoporitem::ExcluiSe(marcas.get(), [&] { return removidas.contains(Chave(marcas.get(), cotaParcela)); });
            marcas->ApplyChanges();
            comissaoporitem::ExcluiSe(gravadas.get(), [&] { return removidas.contains(Chave(gravadas.get(), chaveCota)); });
            gravadas->ApplyChanges();
        }

        for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
            const qint64 chaveTrabalho = Chave(m_itens.get(), chaveCota);
            // A zero key, or a key not found among the stored rows, makes a new stored row. That
            // row's key is the one the stored set gives it on Append.
            if (chaveTrabalho != 0 && gravadas->Locate(chaveCota, chaveTrabalho)) {
                gravadas->Edit();
            } else {
                gravadas->Append();
                const qint64 nova = Chave(gravadas.get(), chaveCota);
                // For example, a share held in memory under key 500 that is stored as 812 has its
                // marks moved to 812, both in the snapshot and in the mark set. The memory row is
                // also given 812, so a later Grava edits it instead of appending it again.
                for (TMarca& marca : marcasTrabalho) {
                    if (marca.Cota == chaveTrabalho)
                        marca.Cota = nova;
                }
                if (m_parcelas->Active()) {
                    for (m_parcelas->First(); !m_parcelas->Eof(); m_parcelas->Next()) {
                        if (Chave(m_parcelas.get(), cotaParcela) == chaveTrabalho) {
                            m_parcelas->Edit();
                            m_parcelas->FieldByName(cotaParcela)->SetValue(nova);
                            m_parcelas->Post();
                        }
                    }
                }
                m_itens->Edit();
                m_itens->FieldByName(chaveCota)->SetValue(nova);
                m_itens->Post();
            }
            for (const char* campo : {"FK_VENDEDOR", "ESCOPOCOMISSAO", "PERCCOMISSAO", "PERCBASECOMISSAO",
                                      "OBSERVACAO", "VALORFIXOCOMISSAO", "VALORITEM"})
                gravadas->FieldByName(QString::fromLatin1(campo))
                    ->SetValue(m_itens->FieldByName(QString::fromLatin1(campo))->Value());
            // The share's item key is copied separately because its column name depends on the
            // document kind.
            gravadas->FieldByName(itemCota)->SetValue(m_itens->FieldByName(itemCota)->Value());
            gravadas->Post();
        }

        auto naTrabalho = [&](qint64 cota, int parcela) {
            for (const TMarca& marca : std::as_const(marcasTrabalho)) {
                if (marca.Cota == cota && marca.Parcela == parcela)
                    return true;
            }
            return false;
        };
        // Stored marks missing from the snapshot are deleted. Each snapshot mark is then edited
        // where it is found and appended where it is not.
        comissaoporitem::ExcluiSe(marcas.get(), [&] {
            return !naTrabalho(Chave(marcas.get(), cotaParcela), Numero(marcas.get(), comissaoporitem::kParcela));
        });
        for (const TMarca& marca : std::as_const(marcasTrabalho)) {
            bool achou = false;
            for (marcas->First(); !marcas->Eof(); marcas->Next()) {
                if (Chave(marcas.get(), cotaParcela) == marca.Cota &&
                    Numero(marcas.get(), comissaoporitem::kParcela) == marca.Parcela) {
                    achou = true;
                    break;
                }
            }
            if (achou)
                marcas->Edit();
            else
                marcas->Append();
            marcas->FieldByName(cotaParcela)->SetValue(marca.Cota);
            marcas->FieldByName(comissaoporitem::kParcela)->SetValue(marca.Parcela);
            marcas->Post();
        }
        // Shares are applied before marks, so a new share exists when its marks are written.
        gravadas->ApplyChanges();
        marcas->ApplyChanges();
    } catch (...) {
        FiltraVendedorAtual();
        m_itens->EnableControls();
        throw;
    }
    // The filter is restored to the current seller.
    FiltraVendedorAtual();
    m_itens->EnableControls();
}
