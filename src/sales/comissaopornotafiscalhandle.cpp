/*
 * Keeps five in-memory query sets for the commission-by-document dialog (all sellers,
 * relationships valid on a date, available sellers, selected sellers and their instalment marks)
 * and edits only those until Grava writes them. Abre fills the sets in a fixed order. The add,
 * remove and mark methods then act on the current row of the selected set. Grava compares the sets
 * with freshly read stored rows and applies the difference. m_contrato chooses, through the DAO's
 * name helpers, which tables and columns the selected, mark and stored sets use, so it must be set
 * before they are loaded; VendedoresCliente and GeraAutomatico skip the sets and query the default
 * connection directly.
 */
#include "comissaopornotafiscalhandle.h"

#include "comissaopornotafiscaldao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"

#include <QHash>
#include <QPair>

#include <algorithm>

// Each set starts as a query with no statement; the Carrega methods give it one and open it, so
// the accessors return unopened sets until Abre or those methods run.
TComissaoPorNotaFiscalHandle::TComissaoPorNotaFiscalHandle()
    : m_vendedores(TKxDataSet::CreateQuery(QString()))
    , m_relacionamentos(TKxDataSet::CreateQuery(QString()))
    , m_disponiveis(TKxDataSet::CreateQuery(QString()))
    , m_selecionados(TKxDataSet::CreateQuery(QString()))
    , m_parcelas(TKxDataSet::CreateQuery(QString()))
{
}

TComissaoPorNotaFiscalHandle::~TComissaoPorNotaFiscalHandle() = default;

// Builds the list in two passes over the client's seller rows, skipping key 0 and repeats.
// Example: rows for sellers 12 (active), 40 (inactive) and 12 again, with a type 3 relationship
// from 40 to 7, give [12, 7]: 40 fails the active test in the first pass but still brings 7 in the
// second.
QVector<qint64> TComissaoPorNotaFiscalHandle::VendedoresCliente(qint64 cliente, const QDate& data)
{
    TKxConnection* conexao = GetDefaultConnection();
    QVector<qint64> vendedores;
    const QVector<kxsql::TRow> doCliente = kxsql::Select(
        conexao,
        QStringLiteral("SELECT vc.FK_VENDEDOR, v.VENDEDOR, v.SITUACAO FROM FATVENDEDORCLIENTE vc "
                       "LEFT JOIN ALLCLIFOR v ON (v.PK_CLIFOR = vc.FK_VENDEDOR) "
                       "WHERE vc.FK_CLIFOR = :CLIENTE ORDER BY vc.PK_VENDEDORCLIENTE"),
        {{QStringLiteral("CLIENTE"), cliente}});
    for (const kxsql::TRow& linha : doCliente) {
        const qint64 vendedor = kxsql::Key(linha.value(0));
        // Active means the joined row has the VENDEDOR flag "1" and the situation "A", both
        // compared after trimming.
        const bool ativo = kxsql::Text(linha.value(1)).trimmed() == QLatin1String("1") &&
                           kxsql::Text(linha.value(2)).trimmed() == QLatin1String("A");
        if (vendedor != 0 && ativo && !vendedores.contains(vendedor))
            vendedores.append(vendedor);
    }
    // Related sellers come from every seller of the client, active or not.
    for (const kxsql::TRow& linha : doCliente) {
        // One relationship query runs per client seller row, repeated rows included; a null start
        // or end date leaves that side of the validity open.
        const QVector<kxsql::TRow> relacionados = kxsql::Select(
            conexao,
            QStringLiteral("SELECT r.FK_CLIFORRELACIONADOS FROM ALLCLIFORRELACIONADOS r "
                           "WHERE r.FK_CLIFORCENTRAL = :VENDEDOR AND r.FK_TIPORELACIONAMENTO = 3 "
                           "AND (r.DATAINICIO IS NULL OR r.DATAINICIO <= :DATA) "
                           "AND (r.DATATERMINO IS NULL OR r.DATATERMINO >= :DATA) "
                           "ORDER BY r.PK_CLIFORRELACIONADOS"),
            {{QStringLiteral("VENDEDOR"), kxsql::Key(linha.value(0))}, {QStringLiteral("DATA"), data}});
        for (const kxsql::TRow& relacionado : relacionados) {
            const qint64 vendedor = kxsql::Key(relacionado.value(0));
            if (vendedor != 0 && !vendedores.contains(vendedor))
                vendedores.append(vendedor);
        }
    }
    return vendedores;
}

// Returns at once when any seller row exists for the document, so stored choices are not
// overwritten. Otherwise it inserts one PEDIDONOTAVENDEDOR row per proposed seller, with scope
// "0", a key drawn from NextID and no other columns set. It writes the order/note table whatever
// m_contrato holds, and writes no instalment rows.
void TComissaoPorNotaFiscalHandle::GeraAutomatico(qint64 cliente, qint64 documento, const QDate& data)
{
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> gravados =
        kxsql::Select(conexao, QStringLiteral("SELECT FIRST 1 1 FROM PEDIDONOTAVENDEDOR WHERE FK_PEDIDONOTA = :DOC"),
                      {{QStringLiteral("DOC"), documento}});
    if (!gravados.isEmpty())
        return;
    for (qint64 vendedor : VendedoresCliente(cliente, data)) {
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, "
                                   "ESCOPOCOMISSAO) VALUES (:PK, :DOC, :VENDEDOR, '0')"),
                    {{QStringLiteral("PK"), conexao->NextID(QStringLiteral("PEDIDONOTAVENDEDOR"), true)},
                     {QStringLiteral("DOC"), documento},
                     {QStringLiteral("VENDEDOR"), vendedor}});
    }
}

namespace comissaopornota {

// A null field reads as 0, which the callers take as "no key".
qint64 Chave(const TKxDataSet* dataSet, const QString& campo)
{
    const TKxField* field = dataSet->FieldByName(campo);
    return field->IsNull() ? 0 : field->AsLargeInt();
}

// A null instalment number reads as 0.
int Numero(const TKxDataSet* dataSet, const QString& campo)
{
    const TKxField* field = dataSet->FieldByName(campo);
    return field->IsNull() ? 0 : field->AsInteger();
}

// Copies the raw value, null included, between fields of the same name.
void Copia(const TKxDataSet* origem, TKxDataSet* destino, const QString& campo)
{
    destino->FieldByName(campo)->SetValue(origem->FieldByName(campo)->Value());
}

// Deletes the rows the test picks, leaving the set on its first row.
template <class F>
void ExcluiSe(TKxDataSet* dataSet, F exclui)
{
    dataSet->First();
    while (!dataSet->Eof()) {
        // The cursor advances only when the row is kept; the loop relies on Delete leaving the set
        // on the row that followed.
        if (exclui())
            dataSet->Delete();
        else
            dataSet->Next();
    }
    dataSet->First();
}

} // namespace comissaopornota

// The order matters. Relationships and all sellers come first, for the proposal and for names.
// m_contrato is set before the selected and mark sets choose their tables. The available set is
// loaded once before the proposal, because AdicionaVendedoresCliente takes being found there as
// active; it is then reloaded with the list read after the proposal. Example: with nothing stored
// and a proposal of 12 and 7, the first load excludes nothing and the second excludes "12,7,".
void TComissaoPorNotaFiscalHandle::Abre(qint64 cliente, qint64 documento, const QDate& data, bool contrato)
{
    CarregaRelacionamentos(data);
    CarregaVendedores();
    m_contrato = contrato;
    CarregaVendedoresSelecionados(documento);
    CarregaVendedoresDisponiveis(ListaVendedoresSelecionados());
    AdicionaVendedoresCliente(cliente, documento);
    const QString lista = ListaVendedoresSelecionados();
    CarregaParcelas(documento);
    CarregaVendedoresDisponiveis(lista);
}

void TComissaoPorNotaFiscalHandle::CarregaVendedores()
{
    TComissaoPorNotaFiscalDAO::SQLVendedores().AplicaEm(m_vendedores.get());
    m_vendedores->Open();
}

void TComissaoPorNotaFiscalHandle::CarregaRelacionamentos(const QDate& data)
{
    TComissaoPorNotaFiscalDAO::SQLRelacionamentos(data).AplicaEm(m_relacionamentos.get());
    m_relacionamentos->Open();
}

void TComissaoPorNotaFiscalHandle::CarregaVendedoresSelecionados(qint64 documento)
{
    TComissaoPorNotaFiscalDAO::SQLVendedoresSelecionados(documento, m_contrato).AplicaEm(m_selecionados.get());
    m_selecionados->Open();
}

void TComissaoPorNotaFiscalHandle::CarregaVendedoresDisponiveis(const QString& lista)
{
    TComissaoPorNotaFiscalDAO::SQLVendedoresDisponiveis(lista).AplicaEm(m_disponiveis.get());
    m_disponiveis->Open();
}

void TComissaoPorNotaFiscalHandle::CarregaParcelas(qint64 documento)
{
    TComissaoPorNotaFiscalDAO::SQLParcelasVendedores(documento, m_contrato).AplicaEm(m_parcelas.get());
    m_parcelas->Open();
}

// An inactive set gives an empty list, which excludes nothing. CheckBrowseMode leaves edit mode
// first, so the key of a row being edited is read as shown.
QString TComissaoPorNotaFiscalHandle::ListaVendedoresSelecionados()
{
    QString lista;
    if (!m_selecionados->Active())
        return lista;
    m_selecionados->CheckBrowseMode();
    for (m_selecionados->First(); !m_selecionados->Eof(); m_selecionados->Next())
        lista += QString::number(comissaopornota::Chave(m_selecionados.get(), QStringLiteral("FK_VENDEDOR"))) +
                 QLatin1Char(',');
    m_selecionados->First();
    return lista;
}

// Scans by row index through ValueAt instead of moving the cursor, so the current selected row,
// which the mark methods depend on, stays put; null keys never match.
bool TComissaoPorNotaFiscalHandle::Selecionado(qint64 vendedor) const
{
    for (int linha = 0; linha < m_selecionados->RecordCount(); ++linha) {
        const QVariant valor =
            m_selecionados->ValueAt(linha, m_selecionados->FieldByName(QStringLiteral("FK_VENDEDOR"))->Index());
        if (!valor.isNull() && valor.toLongLong() == vendedor)
            return true;
    }
    return false;
}

// Appends a working row for the seller with scope "0" and the document key in the column
// m_contrato selects; the row's own key column is not set here. The AdicionadoPeloSistema flag "1"
// marks rows inserted through this method.
void TComissaoPorNotaFiscalHandle::InsereSelecionado(qint64 documento, qint64 vendedor)
{
    TKxDataSet* sel = m_selecionados.get();
    sel->Append();
    sel->FieldByName(TComissaoPorNotaFiscalDAO::ChaveDocumento(m_contrato))->SetValue(documento);
    sel->FieldByName(QStringLiteral("FK_VENDEDOR"))->SetValue(vendedor);
    sel->FieldByName(QStringLiteral("ESCOPOCOMISSAO"))->SetValue(QStringLiteral("0"));
    // No alternative rule: the seller's usual one applies.
    for (const char* campo : {"PERCCOMISSAO", "PERCBASECOMISSAO", "VALORFIXOCOMISSAO"})
        sel->FieldByName(QString::fromLatin1(campo))->Clear();
    sel->FieldByName(QStringLiteral("AdicionadoPeloSistema"))->SetValue(QStringLiteral("1"));
    sel->Post();
}

// Takes the seller from the current row of the available set; an inactive or empty set, or a null
// key, adds nothing.
void TComissaoPorNotaFiscalHandle::AdicionaVendedor(qint64 documento)
{
    if (!m_disponiveis->Active() || m_disponiveis->IsEmpty())
        return;
    const qint64 vendedor = comissaopornota::Chave(m_disponiveis.get(), QStringLiteral("PK_CLIFOR"));
    if (vendedor == 0)
        return;
    InsereSelecionado(documento, vendedor);
}

// Uses the relationship set loaded for Abre's date and keeps the rows whose central party is the
// seller; the scan leaves that set at its end. A related seller listed twice is inserted once,
// since each insert is posted before the next Selecionado check.
void TComissaoPorNotaFiscalHandle::AdicionaRelacionados(qint64 documento, qint64 vendedor)
{
    if (!m_relacionamentos->Active())
        return;
    QVector<qint64> relacionados;
    for (m_relacionamentos->First(); !m_relacionamentos->Eof(); m_relacionamentos->Next()) {
        if (comissaopornota::Chave(m_relacionamentos.get(), QStringLiteral("FK_CLIFORCENTRAL")) == vendedor)
            relacionados << comissaopornota::Chave(m_relacionamentos.get(), QStringLiteral("FK_CLIFORRELACIONADOS"));
    }
    for (qint64 relacionado : relacionados) {
        if (relacionado != 0 && !Selecionado(relacionado))
            InsereSelecionado(documento, relacionado);
    }
}

// Example: client sellers 12 and 40, with only 12 found among the available sellers and a
// relationship from 40 to 7. Then 12 is inserted, 40 is not, and 7 joins through
// AdicionaRelacionados. Locate moves the available set's cursor.
void TComissaoPorNotaFiscalHandle::AdicionaVendedoresCliente(qint64 cliente, qint64 documento)
{
    // What the document already names wins over the client's proposal.
    if (!m_selecionados->IsEmpty())
        return;
    std::unique_ptr<TKxDataSet> doCliente = TComissaoPorNotaFiscalDAO::SQLVendedoresCliente(cliente).CriaQuery();
    doCliente->Open();
    QVector<qint64> vendedores;
    for (doCliente->First(); !doCliente->Eof(); doCliente->Next())
        vendedores << comissaopornota::Chave(doCliente.get(), QStringLiteral("FK_VENDEDOR"));
    for (qint64 vendedor : vendedores) {
        const bool ativo = m_disponiveis->Active() &&
                           m_disponiveis->Locate(QStringLiteral("PK_CLIFOR"), vendedor);
        if (ativo && !Selecionado(vendedor))
            InsereSelecionado(documento, vendedor);
    }
    // Related sellers come from every seller of the client, active or not.
    for (qint64 vendedor : vendedores)
        AdicionaRelacionados(documento, vendedor);
}

// Reads the selected row's own key column rather than FK_VENDEDOR, since marks refer to that key;
// gives 0 for an inactive or empty set or a null key.
qint64 TComissaoPorNotaFiscalHandle::ChaveSelecionadoAtual() const
{
    if (!m_selecionados->Active() || m_selecionados->IsEmpty())
        return 0;
    return comissaopornota::Chave(m_selecionados.get(), TComissaoPorNotaFiscalDAO::ChaveVendedor(m_contrato));
}

// Marks are removed before the row, so none are left pointing to a seller no longer selected. With
// a key of 0 on a non-empty set the row still goes, and the mark filter then matches marks whose
// seller column is null or 0.
void TComissaoPorNotaFiscalHandle::RemoveVendedor()
{
    const qint64 chave = ChaveSelecionadoAtual();
    if (chave == 0 && (!m_selecionados->Active() || m_selecionados->IsEmpty()))
        return;
    if (m_parcelas->Active()) {
        const QString fk = TComissaoPorNotaFiscalDAO::VendedorDaParcela(m_contrato);
        comissaopornota::ExcluiSe(m_parcelas.get(),
                                  [&] { return comissaopornota::Chave(m_parcelas.get(), fk) == chave; });
    }
    m_selecionados->Delete();
}

// Does nothing without a current seller key or an open mark set, or when the instalment is already
// marked for that seller, so this method stores each pair at most once.
void TComissaoPorNotaFiscalHandle::MarcaParcela(int parcela)
{
    const qint64 chave = ChaveSelecionadoAtual();
    if (chave == 0 || !m_parcelas->Active() || ParcelasMarcadas().contains(parcela))
        return;
    m_parcelas->Append();
    m_parcelas->FieldByName(TComissaoPorNotaFiscalDAO::VendedorDaParcela(m_contrato))->SetValue(chave);
    m_parcelas->FieldByName(QStringLiteral("PARCELA"))->SetValue(parcela);
    m_parcelas->Post();
}

// Removes every mark of the current seller with that number, repeats included.
void TComissaoPorNotaFiscalHandle::DesmarcaParcela(int parcela)
{
    const qint64 chave = ChaveSelecionadoAtual();
    if (chave == 0 || !m_parcelas->Active())
        return;
    const QString fk = TComissaoPorNotaFiscalDAO::VendedorDaParcela(m_contrato);
    comissaopornota::ExcluiSe(m_parcelas.get(), [&] {
        return comissaopornota::Chave(m_parcelas.get(), fk) == chave &&
               comissaopornota::Numero(m_parcelas.get(), QStringLiteral("PARCELA")) == parcela;
    });
}

// An index scan, so neither cursor moves; a null seller value converts to 0 and never matches a
// real key.
QSet<int> TComissaoPorNotaFiscalHandle::ParcelasMarcadas() const
{
    QSet<int> marcadas;
    const qint64 chave = ChaveSelecionadoAtual();
    if (chave == 0 || !m_parcelas->Active())
        return marcadas;
    const int fk = m_parcelas->FieldByName(TComissaoPorNotaFiscalDAO::VendedorDaParcela(m_contrato))->Index();
    const int numero = m_parcelas->FieldByName(QStringLiteral("PARCELA"))->Index();
    for (int linha = 0; linha < m_parcelas->RecordCount(); ++linha) {
        if (m_parcelas->ValueAt(linha, fk).toLongLong() == chave)
            marcadas.insert(m_parcelas->ValueAt(linha, numero).toInt());
    }
    return marcadas;
}

// A linear search by row index over the loaded seller set, which leaves its cursor where it was.
QString TComissaoPorNotaFiscalHandle::NomeVendedor(qint64 vendedor) const
{
    if (!m_vendedores->Active() || m_vendedores->IsEmpty())
        return QString();
    const int chave = m_vendedores->FieldByName(QStringLiteral("PK_CLIFOR"))->Index();
    const int nome = m_vendedores->FieldByName(QStringLiteral("NOME"))->Index();
    for (int linha = 0; linha < m_vendedores->RecordCount(); ++linha) {
        if (m_vendedores->ValueAt(linha, chave).toLongLong() == vendedor)
            return m_vendedores->ValueAt(linha, nome).toString();
    }
    return QString();
}

// Example: stored sellers 12 (key 501, marks 1 and 2) and 40 (key 502, mark 1); the selection is
// 12 with marks 2 and 3. Row 502 and its mark are deleted and applied at once. Mark (501,1) is
// deleted, row 501 is edited, mark 2 is kept and mark 3 is appended.
void TComissaoPorNotaFiscalHandle::Grava(qint64 documento)
{
    using DAO = TComissaoPorNotaFiscalDAO;
    using comissaopornota::Chave;
    using comissaopornota::Numero;
    const QString colunaDocumento = DAO::ChaveDocumento(m_contrato);
    const QString colunaChave = DAO::ChaveVendedor(m_contrato);
    const QString colunaVendedorParcela = DAO::VendedorDaParcela(m_contrato);
    const QString vendedorCampo = QStringLiteral("FK_VENDEDOR");
    const QString parcelaCampo = QStringLiteral("PARCELA");

    // Sellers are matched by FK_VENDEDOR, while marks pair the working row key with the instalment
    // number.
    m_selecionados->CheckBrowseMode();
    QSet<qint64> vendedoresSelecionados;
    for (m_selecionados->First(); !m_selecionados->Eof(); m_selecionados->Next())
        vendedoresSelecionados.insert(Chave(m_selecionados.get(), vendedorCampo));
    QSet<QPair<qint64, int>> marcasTrabalho;
    if (m_parcelas->Active()) {
        m_parcelas->CheckBrowseMode();
        for (m_parcelas->First(); !m_parcelas->Eof(); m_parcelas->Next())
            marcasTrabalho.insert({Chave(m_parcelas.get(), colunaVendedorParcela), Numero(m_parcelas.get(), parcelaCampo)});
    }

    std::unique_ptr<TKxDataSet> gravados = DAO::SQLVendedoresDocumento(documento, m_contrato).CriaQuery();
    std::unique_ptr<TKxDataSet> marcas = DAO::SQLParcelasVendedores(documento, m_contrato).CriaQuery();
    // Both sets keep their writes so the ApplyChanges calls below have them to send.
    gravados->RemembersWrites = true;
    marcas->RemembersWrites = true;
    gravados->Open();
    marcas->Open();

    // Sellers no longer selected go, their marks first: the marks' foreign key does not cascade.
    QSet<qint64> removidos;
    for (gravados->First(); !gravados->Eof(); gravados->Next()) {
        if (!vendedoresSelecionados.contains(Chave(gravados.get(), vendedorCampo)))
            removidos.insert(Chave(gravados.get(), colunaChave));
    }
    if (!removidos.isEmpty()) {
        comissaopornota::ExcluiSe(marcas.get(),
                                  [&] { return removidos.contains(Chave(marcas.get(), colunaVendedorParcela)); });
        marcas->ApplyChanges();
        comissaopornota::ExcluiSe(gravados.get(),
                                  [&] { return removidos.contains(Chave(gravados.get(), colunaChave)); });
        gravados->ApplyChanges();
    }
    // Stored marks whose pair is not in the working set go; this deletion waits for the final
    // ApplyChanges.
    comissaopornota::ExcluiSe(marcas.get(), [&] {
        return !marcasTrabalho.contains({Chave(marcas.get(), colunaVendedorParcela), Numero(marcas.get(), parcelaCampo)});
    });

    for (m_selecionados->First(); !m_selecionados->Eof(); m_selecionados->Next()) {
        const qint64 vendedor = Chave(m_selecionados.get(), vendedorCampo);
        const qint64 chaveTrabalho = Chave(m_selecionados.get(), colunaChave);
        // Matching by FK_VENDEDOR lets a kept seller reuse its stored row and key instead of being
        // created again.
        if (gravados->Locate(vendedorCampo, vendedor))
            gravados->Edit();
        else
            gravados->Append();
        gravados->FieldByName(colunaDocumento)->SetValue(documento);
        gravados->FieldByName(vendedorCampo)->SetValue(vendedor);
        for (const char* campo :
             {"ESCOPOCOMISSAO", "PERCCOMISSAO", "PERCBASECOMISSAO", "VALORFIXOCOMISSAO", "OBSERVACAO"})
            comissaopornota::Copia(m_selecionados.get(), gravados.get(), QString::fromLatin1(campo));
        gravados->Post();
        // Marks are written with the stored row's key, read after Post, while the working marks
        // are picked by the working row's key.
        const qint64 chaveGravada = Chave(gravados.get(), colunaChave);

        QVector<int> numeros;
        for (const QPair<qint64, int>& marca : std::as_const(marcasTrabalho)) {
            if (marca.first == chaveTrabalho)
                numeros << marca.second;
        }
        // Sorted so the marks are written in instalment order.
        std::sort(numeros.begin(), numeros.end());
        for (int numero : numeros) {
            bool achou = false;
            // The break keeps the cursor on the found mark for Edit; without it the loop's Next
            // would run first.
            for (marcas->First(); !marcas->Eof() && !achou; marcas->Next()) {
                achou = Chave(marcas.get(), colunaVendedorParcela) == chaveGravada &&
                        Numero(marcas.get(), parcelaCampo) == numero;
                if (achou)
                    break;
            }
            if (achou)
                marcas->Edit();
            else
                marcas->Append();
            marcas->FieldByName(colunaVendedorParcela)->SetValue(chaveGravada);
            marcas->FieldByName(parcelaCampo)->SetValue(numero);
            marcas->Post();
        }
    }
    m_selecionados->First();
    // Seller rows are applied before marks, so marks pointing to newly appended seller rows find
    // them stored.
    gravados->ApplyChanges();
    marcas->ApplyChanges();
}
