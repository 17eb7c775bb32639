/*
 * Keeps one document's lot-controlled items and an in-memory lot list for the lot screen, and
 * writes the document's lot movements. CarregaItens fills the item list and, for exits or both
 * directions, the lot list. The items' AfterScroll then keeps the lot list narrowed to the current
 * product through RestringeLotes. TotalLotes lifts and restores that range, and GravaMovimentos
 * drops it. GravaMovimentos first runs VerificaSaldos, which locks and re-reads each exited lot's
 * balance, then inserts movements, creating or relocating lots on entries and writing counterpart
 * movements for transfers. ControlaLotes decides whether the installed screen hook is needed.
 */
#include "prodcontrolelotehandle.h"

#include "prodcontrolelotedao.h"

#include "config.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

#include <QDate>
#include <QMap>

namespace prodcontrolelote {

// Field names of the in-memory lot list. kSentido holds the item's tipolancamento, so rows of both
// directions can share one list.
const QString kProduto = QStringLiteral("fk_produto");
const QString kLocal = QStringLiteral("fk_localestoque");
const QString kNumero = QStringLiteral("NumeroLote");
const QString kInterno = QStringLiteral("NumLoteInterno");
const QString kGarantia = QStringLiteral("DataGarantia");
const QString kDisp = QStringLiteral("qtdeDisp");
const QString kSelec = QStringLiteral("qtdeSelec");
const QString kEmbalagem = QStringLiteral("TipoEmbalagem");
const QString kUnidade = QStringLiteral("Unidade");
const QString kClassificacao = QStringLiteral("Classificacao");
const QString kLote = QStringLiteral("pk_prodctrllote");
const QString kCliFor = QStringLiteral("Fk_CliFor");
const QString kSentido = QStringLiteral("Sentido");

// Quantities are kept at the movements' four decimals.
constexpr int kEscala = 4;

// A null field reads as zero at scale 4, so empty quantity cells sum and compare as 0.
TKxDecimal Decimal(const TKxField* campo)
{
    return campo->IsNull() ? TKxDecimal(0, kEscala) : campo->AsBCD().Rescaled(kEscala);
}

// Used for values read by position, which may arrive as a decimal, as text or empty. A decimal is
// rescaled, and text such as "12.5" is parsed to 12.5000. Anything invalid, null or unparsable
// becomes 0.
TKxDecimal DecimalDe(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return TKxDecimal(0, kEscala);
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>().Rescaled(kEscala);
    TKxDecimal lido;
    if (TKxDecimal::TryParse(valor.toString(), &lido))
        return lido.Rescaled(kEscala);
    return TKxDecimal(0, kEscala);
}

// Trimmed, so padded text compares equal to the same value unpadded.
QString Texto(const TKxClientDataSet* dados, const QString& campo)
{
    return dados->FieldByName(campo)->AsString().trimmed();
}

QString Config(const char* nome)
{
    return GetConfigGeral()->GetValue(QString::fromLatin1(nome)).toString().trimmed();
}

// Draws the next value of the named generator with increment 1, so each call consumes a key.
qint64 NovaChave(const char* gerador)
{
    return GetDefaultConnection()->GenId(QString::fromLatin1(gerador), 1);
}

// Each call writes a new movement row with a fresh key, storing the quantity at scale 4. The
// balance sign comes from tipo, not from qtde, which callers pass only when positive.
void InsereMovimento(qint64 lote, const QString& documento, qint64 id, const QString& tipo, const TKxDecimal& qtde)
{
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID, TIPO, QTDE) "
                               "VALUES (:CHAVE, :LOTE, :DOCUMENTO, :ID, :TIPO, :QTDE)"),
                {{QStringLiteral("CHAVE"), NovaChave("FATMOVCTRLLOTE")},
                 {QStringLiteral("LOTE"), lote},
                 {QStringLiteral("DOCUMENTO"), documento},
                 {QStringLiteral("ID"), id},
                 {QStringLiteral("TIPO"), tipo},
                 {QStringLiteral("QTDE"), QVariant::fromValue(qtde.Rescaled(kEscala))}});
}

void MudaLocal(qint64 lote, int local)
{
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE FATPRODCTRLLOTE SET FK_LOCALESTOQUE = :LOCAL WHERE PK_PRODCTRLLOTE = :LOTE"),
                {{QStringLiteral("LOCAL"), local}, {QStringLiteral("LOTE"), lote}});
}

// A lot without a valid guarantee date gets the date 365 days after the one the connection's
// DATETIME reports.
QDate GarantiaOuPadrao(const QDate& garantia)
{
    return garantia.isValid() ? garantia : GetDefaultConnection()->DATETIME().date().addDays(365);
}

// The first row of a document's lot-controlled items of the other direction,
// its place; 0 when the document has none.
int LocalDaOutraPonta(const QString& tipo, const QString& documento, qint64 id)
{
    // The document kind is passed as origem, so CI and RM documents use their branch of the query
    // and any other kind uses the order/note branch. The TIPO filter is always applied here.
    const TSqlComando comando = TProdControleLoteDAO::SQLProdutosControleLote(tipo, documento, id, false);
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
    if (linhas.isEmpty())
        return 0;
    // fk_localestoque follows Selecionado in every form of the query.
    return int(kxsql::Key(linhas[0][5]));
}

} // namespace prodcontrolelote

TProdControleLoteHandle::THooks TProdControleLoteHandle::Hooks;
const QString TProdControleLoteHandle::MsgSemSaldo = QStringLiteral("-Lote %1 sem saldo suficiente.");

// The lot list is owned for the handle's whole life. CreateDataSet runs after all definitions, and
// the index's leading field fk_produto is what RestringeLotes' single-value SetRange narrows by.
TProdControleLoteHandle::TProdControleLoteHandle()
    : m_lotes(std::make_unique<TKxDataSet>())
{
    using namespace prodcontrolelote;
    m_lotes->Name = QStringLiteral("cdsLotes");
    auto& defs = m_lotes->FieldDefs();
    const auto campo = [](const QString& nome, TFieldType tipo, int tamanho = 0, int precisao = 0) {
        TKxFieldDef def;
        def.Name = nome;
        def.DataType = tipo;
        def.Size = tamanho;
        def.Precision = precisao;
        return def;
    };
    defs.append(campo(kProduto, ftString, 30));
    defs.append(campo(kLocal, ftInteger));
    defs.append(campo(kNumero, ftString, 40));
    defs.append(campo(kInterno, ftString, 20));
    defs.append(campo(kGarantia, ftDate));
    // Size carries the scale 4 and Precision 18, matching the NUMERIC(18,4) quantities of the
    // queries.
    defs.append(campo(kDisp, ftFMTBcd, kEscala, 18));
    defs.append(campo(kSelec, ftFMTBcd, kEscala, 18));
    defs.append(campo(kEmbalagem, ftString, 50));
    defs.append(campo(kUnidade, ftString, 50));
    defs.append(campo(kClassificacao, ftString, 50));
    defs.append(campo(kLote, ftInteger));
    defs.append(campo(kCliFor, ftInteger));
    defs.append(campo(kSentido, ftString, 1));
    m_lotes->CreateDataSet();
    m_lotes->SetIndexFieldNames(QStringLiteral("fk_produto;fk_localestoque;NumeroLote"));
}

TProdControleLoteHandle::~TProdControleLoteHandle()
{
    // The callback installed by CarregaItens captures this, so it is cleared from a caller's list
    // before the handle dies. The handle's own query is destroyed with m_consulta and is not
    // touched.
    if (m_itens && m_itens != m_consulta.get())
        m_itens->AfterScroll = nullptr;
}

void TProdControleLoteHandle::CarregaItens(const QString& sentido, const QString& documento, qint64 idDocumento,
                                           TKxDataSource* dsItens, TKxDataSource* dsLotes,
                                           TKxClientDataSet* dataSetItens, bool ambosSentidos)
{
    // The previous caller's list is detached before m_itens is replaced. The range is cancelled
    // before emptying, and m_restrito is reset so TotalLotes restores no stale range.
    if (m_itens && m_itens != m_consulta.get())
        m_itens->AfterScroll = nullptr;
    m_itens = nullptr;
    m_lotes->CancelRange();
    m_restrito = false;
    m_lotes->EmptyDataSet();
    if (dataSetItens) {
        // With caller's items, the previous own query is released and the caller's dataset is
        // borrowed, not owned.
        m_consulta.reset();
        m_itens = dataSetItens;
    } else {
        const TSqlComando comando =
            TProdControleLoteDAO::SQLProdutosControleLote(sentido, documento, idDocumento, ambosSentidos);
        // With its own items, m_consulta owns the query until the next load or the handle's
        // destruction.
        m_consulta = comando.CriaQuery();
        m_consulta->Open();
        m_itens = m_consulta.get();
    }
    if (!m_itens->Active())
        m_itens->Open();
    // Only exits or both directions need existing lots. For entries the lot list starts empty, for
    // the lots to be typed.
    if (sentido == QLatin1String("S") || ambosSentidos)
        CarregaLotes();
    if (dsItens)
        dsItens->SetDataSet(m_itens);
    if (dsLotes)
        dsLotes->SetDataSet(m_lotes.get());
    // Installed only after CarregaLotes has walked the items with First/Next, so the load does not
    // narrow the lot list while rows are appended.
    m_itens->AfterScroll = [this](TKxClientDataSet*) { RestringeLotes(); };
    m_itens->First();
    // Called directly so the first item's range is set whether or not First fires the callback.
    RestringeLotes();
}

void TProdControleLoteHandle::CarregaLotes()
{
    using namespace prodcontrolelote;
    // Controls are re-enabled on both the normal and the exception path, and the exception is
    // rethrown.
    m_itens->DisableControls();
    try {
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
            const QString produto = Texto(m_itens, QStringLiteral("fk_produto"));
            const int local = m_itens->FieldByName(QStringLiteral("fk_localestoque"))->AsInteger();
            const QString unidade = Texto(m_itens, QStringLiteral("UnidEstoque"));
            const QString tipo = Texto(m_itens, QStringLiteral("tipolancamento"));
            // One query per item: that item's product at that item's place, any lot number,
            // positive balances only.
            const TSqlComando comando = TProdControleLoteDAO::SQLLotesDisponiveis({produto}, {local}, QString());
            for (const kxsql::TRow& lote : kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params)) {
                m_lotes->Append();
                // Values are copied by their position in SQLLotesDisponiveis' column list.
                m_lotes->FieldByName(kProduto)->SetValue(lote[4]);
                m_lotes->FieldByName(kLocal)->SetValue(lote[8]);
                m_lotes->FieldByName(kNumero)->SetValue(lote[0]);
                m_lotes->FieldByName(kInterno)->SetValue(lote[1]);
                m_lotes->FieldByName(kEmbalagem)->SetValue(lote[6]);
                m_lotes->FieldByName(kClassificacao)->SetValue(lote[7]);
                m_lotes->FieldByName(kDisp)->SetValue(lote[2]);
                m_lotes->FieldByName(kGarantia)->SetValue(lote[5]);
                // Nothing is selected yet. Unit and direction come from the item, not from the
                // lot.
                m_lotes->FieldByName(kSelec)->SetAsBCD(TKxDecimal(0, kEscala));
                m_lotes->FieldByName(kLote)->SetValue(lote[10]);
                m_lotes->FieldByName(kCliFor)->SetValue(lote[13]);
                m_lotes->FieldByName(kUnidade)->SetAsString(unidade);
                m_lotes->FieldByName(kSentido)->SetAsString(tipo);
                m_lotes->Post();
            }
        }
    } catch (...) {
        m_itens->EnableControls();
        throw;
    }
    m_itens->EnableControls();
    m_itens->First();
    m_lotes->First();
}

void TProdControleLoteHandle::RestringeLotes()
{
    if (!m_itens || !m_itens->Active() || !m_lotes->Active())
        return;
    // Posts or cancels a pending edit before the range changes.
    m_lotes->CheckBrowseMode();
    // An empty item list narrows the range to an empty product value.
    const QString produto = m_itens->IsEmpty() ? QString()
                                               : m_itens->FieldByName(QStringLiteral("fk_produto"))->AsString().trimmed();
    m_lotes->SetRange({produto}, {produto});
    // Remembered so TotalLotes can put the same range back after lifting it.
    m_produtoRestrito = produto;
    m_restrito = true;
}

TKxDecimal TProdControleLoteHandle::TotalLotes(const QString& produto, int local, int modo)
{
    using namespace prodcontrolelote;
    TKxDecimal total(0, kEscala);
    m_lotes->CheckBrowseMode();
    // Mode 1 sums selected quantities and any other mode sums available ones. Fields are resolved
    // to indexes once for ValueAt.
    const int campoQtde = m_lotes->FieldByName(modo == 1 ? kSelec : kDisp)->Index();
    const int campoProduto = m_lotes->FieldByName(kProduto)->Index();
    const int campoLocal = m_lotes->FieldByName(kLocal)->Index();
    // Read in place, so that neither the current row nor the range moves.
    const TKxBookmark atual = m_lotes->GetBookmark();
    m_lotes->DisableControls();
    try {
        // The range is lifted so every row of the list is scanned, not only the current product's.
        if (m_restrito)
            m_lotes->CancelRange();
        // Rows are matched on trimmed product and exact place. For example, rows of product 10 at
        // place 2 with 5 and 3 available, plus one at place 4, give 8.0000 for product 10, place
        // 2, mode 0.
        for (int linha = 0; linha < m_lotes->RecordCount(); ++linha) {
            if (m_lotes->ValueAt(linha, campoProduto).toString().trimmed() != produto.trimmed())
                continue;
            if (m_lotes->ValueAt(linha, campoLocal).toInt() != local)
                continue;
            total += DecimalDe(m_lotes->ValueAt(linha, campoQtde));
        }
        // The recorded range and then the bookmarked row are restored. Without a valid bookmark,
        // the current row is wherever the range leaves it.
        if (m_restrito)
            m_lotes->SetRange({m_produtoRestrito}, {m_produtoRestrito});
        if (atual && m_lotes->BookmarkValid(atual))
            m_lotes->GotoBookmark(atual);
    } catch (...) {
        m_lotes->EnableControls();
        throw;
    }
    m_lotes->EnableControls();
    return total;
}

void TProdControleLoteHandle::VerificaSaldos(const QString& sentido, bool ambosSentidos)
{
    using namespace prodcontrolelote;
    // Each lot an exit takes from is locked first (its row updated), in key
    // order, and its balance read again inside the transaction: another
    // workstation exiting the same lot waits here and then meets an update
    // conflict, so that two exits never take the same units.
    QMap<qint64, TKxDecimal> saidas;
    QMap<qint64, QString> numeros;
    for (m_lotes->First(); !m_lotes->Eof(); m_lotes->Next()) {
        // With both directions each row carries its own direction, and its whole available
        // quantity counts, because GravaMovimentos copies qtdeDisp into qtdeSelec. Otherwise the
        // document's direction and the selected quantity count. Rows that are not exits, or have
        // no positive quantity, are skipped.
        const QString direcao = ambosSentidos ? Texto(m_lotes.get(), kSentido) : sentido;
        if (direcao != QLatin1String("S"))
            continue;
        const TKxDecimal qtde = Decimal(m_lotes->FieldByName(ambosSentidos ? kDisp : kSelec));
        if (qtde.Sign() <= 0)
            continue;
        const qint64 lote = m_lotes->FieldByName(kLote)->AsLargeInt();
        // Rows of the same lot add up. For example, 3 and 2 taken from lot 7 require 5 of its
        // balance.
        saidas[lote] = saidas.value(lote, TKxDecimal(0, kEscala)) + qtde;
        const QString interno = Texto(m_lotes.get(), kInterno);
        // The message names the lot by its lot number, or by its internal number when the lot
        // number is empty.
        numeros[lote] = Texto(m_lotes.get(), kNumero).isEmpty() ? interno : Texto(m_lotes.get(), kNumero);
    }
    TKxConnection* conexao = GetDefaultConnection();
    for (auto it = saidas.cbegin(); it != saidas.cend(); ++it) {
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE FATPRODCTRLLOTE SET QTDEDISPONIVEL = QTDEDISPONIVEL "
                                   "WHERE PK_PRODCTRLLOTE = :LOTE"),
                    {{QStringLiteral("LOTE"), it.key()}});
        const TSqlComando saldo = TProdControleLoteDAO::SQLSaldoLote(it.key());
        const QVector<kxsql::TRow> linhas = kxsql::Select(conexao, saldo.Sql, saldo.Params);
        // No row reads as 0. If the requested total exceeds the re-read balance, for example 5
        // against 4, MsgSemSaldo is thrown before GravaMovimentos inserts any movement.
        const TKxDecimal disponivel =
            linhas.isEmpty() ? TKxDecimal(0, kEscala) : DecimalDe(linhas[0][0]);
        if (it.value() > disponivel)
            throw EKxError(MsgSemSaldo.arg(numeros.value(it.key())));
    }
}

void TProdControleLoteHandle::GravaMovimentos(const QString& sentido, const QString& documento, qint64 idDocumento,
                                              bool ambosSentidos)
{
    using namespace prodcontrolelote;
    m_lotes->CheckBrowseMode();
    // The range is dropped for good (m_restrito false), so the loop below walks every lot row, not
    // just the current product's.
    m_lotes->CancelRange();
    m_restrito = false;
    m_lotes->DisableControls();
    try {
        // Balances are checked and locked before anything is written, so a shortage throws with no
        // movement inserted by this call.
        VerificaSaldos(sentido, ambosSentidos);
        const bool interno = TProdControleLoteDAO::GeraNumLoteInterno();
        // Read once per write. The value 1 creates the destination lot on transfers, 0 relocates
        // the target found, and any other value does neither.
        const QString criaNaTransferencia = Config("CriaLoteNaTransfEstq");
        QString series;
        for (m_lotes->First(); !m_lotes->Eof(); m_lotes->Next()) {
            QString direcao = sentido;
            if (ambosSentidos) {
                direcao = Texto(m_lotes.get(), kSentido);
                m_lotes->Edit();
                // With both directions the whole available quantity becomes the selected quantity,
                // so an exit row uses it below.
                m_lotes->FieldByName(kSelec)->SetAsBCD(Decimal(m_lotes->FieldByName(kDisp)));
                m_lotes->Post();
            }
            const QString produto = Texto(m_lotes.get(), kProduto);
            const int local = m_lotes->FieldByName(kLocal)->AsInteger();
            const QString numero = Texto(m_lotes.get(), kNumero);
            QDate garantia = m_lotes->FieldByName(kGarantia)->AsDate();
            TKxDecimal qtde;
            qint64 lote = 0;
            // Exits take only the selected quantity, from the lot the row was loaded from.
            if (direcao == QLatin1String("S")) {
                qtde = Decimal(m_lotes->FieldByName(kSelec));
                if (qtde.Sign() <= 0)
                    continue;
                lote = m_lotes->FieldByName(kLote)->AsLargeInt();
            } else {
                // Entries use the quantity in qtdeDisp, and need a product and a positive place.
                qtde = Decimal(m_lotes->FieldByName(kDisp));
                if (qtde.Sign() <= 0 || produto.isEmpty() || local <= 0)
                    continue;
                // The key is drawn before the lookup and is used only when no lot of that number
                // is found.
                const qint64 novo = NovaChave("FATPRODCTRLLOTE");
                lote = BuscaLote(produto, numero, local);
                if (lote > 0) {
                    // A lot found by BuscaLote (at that place, or at any place in internal-number
                    // mode) is set to the entry's place instead of creating a new one.
                    MudaLocal(lote, local);
                } else {
                    QString numeroInterno;
                    // In internal-number mode the new lot gets a fixed prefix and the next
                    // SEQINTERNO value zero-padded to seven digits, so 42 becomes the prefix
                    // followed by 0000042.
                    if (interno)
                        numeroInterno = QStringLiteral("BB981516") +
                                        QStringLiteral("%1").arg(NovaChave("SEQINTERNO"), 7, 10, QLatin1Char('0'));
                    garantia = GarantiaOuPadrao(garantia);
                    const qint64 fornecedor = m_lotes->FieldByName(kCliFor)->AsLargeInt();
                    // The new lot starts with QTDEDISPONIVEL 0, and its balance comes from the
                    // movement inserted below. A supplier of 0 or less is stored as NULL.
                    kxsql::Exec(GetDefaultConnection(),
                                QStringLiteral("INSERT INTO FATPRODCTRLLOTE (PK_PRODCTRLLOTE, NUMEROLOTE, TIPOEMBALAGEM, "
                                               "CLASSIFICACAO, QTDEDISPONIVEL, FK_PRODUTO, FK_LOCALESTOQUE, "
                                               "DATAGARANTIA, FK_CLIFOR, NUMLOTEINTERNO) VALUES (:CHAVE, :NUMERO, "
                                               ":EMBALAGEM, :CLASSIFICACAO, 0, :PRODUTO, :LOCAL, :GARANTIA, "
                                               ":CLIFOR, :INTERNO)"),
                                {{QStringLiteral("CHAVE"), novo},
                                 {QStringLiteral("NUMERO"), numero},
                                 {QStringLiteral("EMBALAGEM"), Texto(m_lotes.get(), kEmbalagem)},
                                 {QStringLiteral("CLASSIFICACAO"), Texto(m_lotes.get(), kClassificacao)},
                                 {QStringLiteral("PRODUTO"), produto},
                                 {QStringLiteral("LOCAL"), local},
                                 {QStringLiteral("GARANTIA"), garantia},
                                 {QStringLiteral("CLIFOR"), fornecedor > 0 ? QVariant(fornecedor) : QVariant()},
                                 {QStringLiteral("INTERNO"), numeroInterno}});
                    lote = novo;
                    // For NS documents the new internal numbers are gathered into one message: two
                    // lots A and B give the label followed by A,B.
                    if (documento == QLatin1String("NS") && !numeroInterno.isEmpty())
                        series += (series.isEmpty() ? QStringLiteral("Num.(s) Série(s): ") : QStringLiteral(",")) +
                                  numeroInterno;
                }
            }
            InsereMovimento(lote, documento, idDocumento, direcao, qtde);

            // OP documents and both-direction loads write no transfer counterpart.
            if (documento == QLatin1String("OP") || ambosSentidos)
                continue;
            // A document with lines of both directions moves the lot to the
            // other place (a transfer).
            const bool saida = direcao == QLatin1String("S");
            // The place of the other direction's first item is the destination. A result of 0
            // means the document has no such items, so there is no transfer.
            const int outroLocal = LocalDaOutraPonta(saida ? QStringLiteral("E") : QStringLiteral("S"), documento,
                                                     idDocumento);
            if (outroLocal <= 0)
                continue;
            qint64 alvo = 0;
            if (criaNaTransferencia == QLatin1String("1")) {
                const qint64 novo = NovaChave("FATPRODCTRLLOTE");
                alvo = BuscaLote(produto, numero, outroLocal);
                if (alvo <= 0) {
                    // The new destination lot takes the source lot's guarantee, or the default
                    // when the source has none.
                    const QVector<kxsql::TRow> origem = kxsql::Select(
                        GetDefaultConnection(),
                        QStringLiteral("SELECT DATAGARANTIA FROM FATPRODCTRLLOTE WHERE PK_PRODCTRLLOTE = :LOTE"),
                        {{QStringLiteral("LOTE"), lote}});
                    const QDate garantiaLote =
                        origem.isEmpty() ? QDate() : origem[0][0].toDate();
                    kxsql::Exec(GetDefaultConnection(),
                                QStringLiteral("INSERT INTO FATPRODCTRLLOTE (PK_PRODCTRLLOTE, NUMEROLOTE, FK_PRODUTO, "
                                               "FK_LOCALESTOQUE, DATAGARANTIA) VALUES (:CHAVE, :NUMERO, :PRODUTO, "
                                               ":LOCAL, :GARANTIA)"),
                                {{QStringLiteral("CHAVE"), novo},
                                 {QStringLiteral("NUMERO"), numero},
                                 {QStringLiteral("PRODUTO"), produto},
                                 {QStringLiteral("LOCAL"), outroLocal},
                                 {QStringLiteral("GARANTIA"), GarantiaOuPadrao(garantiaLote)}});
                    alvo = novo;
                }
            } else {
                // Otherwise the target is the lot of that number found at the current place, which
                // may be the source lot itself.
                alvo = BuscaLote(produto, numero, local);
            }
            if (alvo <= 0)
                continue;
            // The counterpart has the opposite type and the same quantity. For example, an exit of
            // 5 writes an entry of 5 on the target.
            InsereMovimento(alvo, documento, idDocumento, saida ? QStringLiteral("E") : QStringLiteral("S"), qtde);
            // Only the exact setting 0 moves the target to the destination place.
            if (criaNaTransferencia == QLatin1String("0"))
                MudaLocal(alvo, outroLocal);
        }
        // One message row for the note, written after the loop so that it holds every new internal
        // number.
        if (!series.isEmpty())
            kxsql::Exec(GetDefaultConnection(),
                        QStringLiteral("INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, DIGITADO, "
                                       "OBS, ORDEM, MENSAGEM) VALUES (:CHAVE, :NOTA, '0', '1', 10, :MENSAGEM)"),
                        {{QStringLiteral("CHAVE"), NovaChave("PEDIDONOTAMENSAGEM")},
                         {QStringLiteral("NOTA"), idDocumento},
                         {QStringLiteral("MENSAGEM"), series}});
    } catch (...) {
        m_lotes->EnableControls();
        throw;
    }
    m_lotes->EnableControls();
    m_lotes->First();
}

void TProdControleLoteHandle::ExcluiMovimentos(const QString& documento, qint64 idDocumento)
{
    // Deletes every movement of that document kind and key, both directions and transfer
    // counterparts alike. The lots themselves remain, and their balances, being sums of movements,
    // change accordingly.
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("DELETE FROM FATMOVCTRLLOTE WHERE DOCUMENTO = :DOCUMENTO AND ID = :ID"),
                {{QStringLiteral("DOCUMENTO"), documento}, {QStringLiteral("ID"), idDocumento}});
}

qint64 TProdControleLoteHandle::BuscaLote(const QString& produto, const QString& numeroLote, int local)
{
    const TSqlComando comando = TProdControleLoteDAO::SQLLoteProduto(produto, numeroLote, local);
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
    // The key is taken from the first column of the SELECT * row.
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
}

int TProdControleLoteHandle::ControlaLotes(const QString& sentido, const QString& origem, const QString& documento,
                                           qint64 idDocumento, bool ambosSentidos, TKxClientDataSet* dataSetItens)
{
    // A caller's list that is closed or empty means nothing to do. Otherwise the document is
    // queried with origem, not with documento.
    if (dataSetItens) {
        if (!dataSetItens->Active() || dataSetItens->IsEmpty())
            return 0;
    } else {
        const TSqlComando comando =
            TProdControleLoteDAO::SQLProdutosControleLote(sentido, origem, idDocumento, ambosSentidos);
        if (kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params).isEmpty())
            return 0;
    }
    // Without an installed screen, 1 is returned only after the document has been found to have
    // lot-controlled items.
    if (!Hooks.TelaLotes)
        return 1;
    TAbertura abertura;
    abertura.Sentido = sentido;
    abertura.Documento = documento;
    abertura.IdDocumento = idDocumento;
    abertura.AmbosSentidos = ambosSentidos;
    abertura.DataSetItens = dataSetItens;
    return Hooks.TelaLotes(abertura);
}
