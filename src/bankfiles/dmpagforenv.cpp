/*
 * Selects the payable titles and their payment instructions, releases the chosen ones to the bank,
 * writes the remittance through the layout held in m_formato, and later reads the bank's return
 * file to confirm, refuse or write off those titles. A profile must be chosen first
 * (SelecionaPerfil); remittance and return both refuse to run while Perfil is 0. qTitulo and
 * qCPagInstrPagto are shared by every step: the fillers read whichever title and instruction rows
 * are current, so each loop positions both before it fills a record. The counters m_regArquivo,
 * m_titulos, m_lote and the batch counters are reset by GeraRemessa and advanced as records are
 * written. m_enviadas collects the instructions written so that GravaRetaguarda can mark them and
 * the failure path can restore them.
 */
#include "dmpagforenv.h"

#include "colunasretorno.h"

#include "baixacpaghandle.h"
#include "checkalcada.h"
#include "fincheque.h"
#include "fincpag.h"
#include "fincpagdocbaixa.h"
#include "finpagfordef.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace pagforenv {

// Keys per IN list: the server refuses longer ones.
constexpr int kChavesPorGrupo = 1000;

// The keys of a comma list, each an integer; anything else is refused, so
// that a list never changes what the statement does.
QList<qint64> Chaves(const QString& lista)
{
    // Builds a fresh list on every call; nothing is kept between calls.
    QList<qint64> chaves;
    // Empty parts are skipped, so "1,,2," gives two keys; a part of blanks is not empty and is
    // refused below, so "1, ,2" throws.
    for (const QString& parte : lista.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        // Blanks around a key are allowed (" 12" reads as 12); "12a" or an all-blank part fails to
        // convert.
        const qint64 chave = parte.trimmed().toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-Lista de títulos inválida: \"%1\"!").arg(parte.trimmed()));
        chaves << chave;
    }
    return chaves;
}

// "(COLUNA IN (1,2) OR COLUNA IN (3))"; "COLUNA IN (0)" for no key.
QString CondicaoIn(const QString& coluna, const QList<qint64>& chaves)
{
    // An empty list still yields a valid condition, one that selects only the rows whose column is
    // 0.
    if (chaves.isEmpty())
        return coluna + QStringLiteral(" IN (0)");
    QStringList grupos;
    QStringList grupo;
    for (const qint64 chave : chaves) {
        grupo << QString::number(chave);
        // Each group is closed at 1000 keys; 2500 keys give three IN lists of 1000, 1000 and 500,
        // joined by OR.
        if (grupo.size() == kChavesPorGrupo) {
            grupos << coluna + QStringLiteral(" IN (") + grupo.join(u',') + QLatin1Char(')');
            grupo.clear();
        }
    }
    // The last, partly filled group; it is absent when the count is an exact multiple of 1000.
    if (!grupo.isEmpty())
        grupos << coluna + QStringLiteral(" IN (") + grupo.join(u',') + QLatin1Char(')');
    // The outer parentheses keep the ORs together when a caller appends the condition after an
    // AND, as GravaRetaguarda does.
    return QLatin1Char('(') + grupos.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Drops the rows whose `coluna` is not one of `chaves`, as if the query had
// never returned them (nothing is recorded to write back). A long key list
// in the SQL costs the server far more than the rows it saves reading.
void MantemChaves(TKxDataSet* ds, const QString& coluna, const QSet<qint64>& chaves)
{
    ds->DisableControls();
    // The filter is lifted so that rows it hides, such as the instructions of other titles, are
    // checked too; the earlier filter state is restored afterwards.
    const bool filtrado = ds->Filtered();
    ds->SetFiltered(false);
    TKxField* campo = ds->FieldByName(coluna);
    ds->First();
    // The cursor advances only past a kept row; a deleted row is expected to leave the cursor on
    // the one that follows, so no row is skipped.
    while (!ds->Eof()) {
        if (chaves.contains(campo->AsLargeInt()))
            ds->Next();
        else
            ds->Delete();
    }
    // Merging the change log makes the deletions part of the loaded data, so a later ApplyChanges
    // has nothing of them to send.
    ds->MergeChangeLog();
    ds->SetFiltered(filtrado);
    ds->First();
    ds->EnableControls();
}

// Padded with zeros on the left, or cut to its first characters.
QString CompletaZeros(const QString& texto, int largura)
{
    // "123" at width 5 gives "00123"; "1234567" at width 4 gives "1234".
    return texto.size() >= largura ? texto.left(largura) : QString(largura - texto.size(), u'0') + texto;
}

QString SemMascara(QString texto)
{
    // Strips the characters # , - . / and then the outer blanks: "12.345.678/0001-99" becomes
    // "12345678000199".
    texto.remove(QRegularExpression(QStringLiteral("[#,\\-./]")));
    return texto.trimmed();
}

TKxDecimal Decimal(const QVariant& v)
{
    if (KxIsNull(v))
        return TKxDecimal(0, 2);
    if (v.canConvert<TKxDecimal>() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::Double)
        return v.value<TKxDecimal>();
    return TKxDecimal::FromDouble(v.toDouble(), 4);
}

using colunasretorno::Data;
using colunasretorno::Dinheiro;
using colunasretorno::Texto;

// Prefixes of the texts written to a title's history when a return is processed; BaixaTitulo
// appends the return file's name.
const QString kConfirmado = QStringLiteral("CONFIRMADO PELO BANCO > ");
const QString kRejeitado = QStringLiteral("REJEITADO PELO BANCO > ");
const QString kPagoParcial = QStringLiteral("PAGO PARCIAL PELO BANCO > ");
const QString kPagoTotal = QStringLiteral("PAGO TOTAL PELO BANCO > ");
// The program's own refusal, apart from the bank's.
const QString kRecusado = QStringLiteral("Recusado pelo sistema");

}  // namespace pagforenv

using namespace pagforenv;

TdmPagForEnv::TdmPagForEnv(QObject* owner)
    : QObject(owner), m_conexao(GetDefaultConnection())
{
    setObjectName(QStringLiteral("dmPagForEnv"));
    const auto cria = [this](const char* nome) {
        auto* ds = new TKxDataSet(this);
        ds->Name = QString::fromLatin1(nome);
        ds->setObjectName(ds->Name);
        // All three data sets are made with the refresh cache on.
        ds->SetRefreshCache(true);
        return ds;
    };
    qTitulo = cria("qTitulo");
    qCPagInstrPagto = cria("qCPagInstrPagto");
    qTitulosRetorno = cria("qTitulosRetorno");
    // A frame bound to the instructions shows the current title's only.
    qCPagInstrPagto->OnFilterRecord = [this](TKxClientDataSet* ds) {
        // With no title open, or none current, no instruction passes the filter.
        if (!qTitulo->Active() || qTitulo->IsEmpty())
            return false;
        return ds->FieldByName(QStringLiteral("FK_CPAG"))->AsLargeInt()
               == qTitulo->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    };
    // The instruction entity validates against qCPagInstrPagto, reads its title from qTitulo and
    // uses this module's layout; DecodificaCodBarras and CodBarrasInfo work through it.
    m_instrucao = TEntidadeCustom::Create<TfinCPagInstrPagto>();
    m_instrucao->SetValidQry(qCPagInstrPagto);
    m_instrucao->SetDadosTitulo(qTitulo);
    m_instrucao->LayOut = &m_formato;
}

TdmPagForEnv::~TdmPagForEnv() = default;

// ---------------------------------------------------------------- profile

void TdmPagForEnv::SelecionaPerfil(qint64 perfil)
{
    // Reads the profile's bank, its send and return layouts, its folder and its free-form
    // definitions in one row.
    const auto linhas = kxsql::Select(m_conexao,
                                      QStringLiteral("SELECT NROBANCO, FK_EDILAYOUTENVIO, FK_EDILAYOUTRETORNO, "
                                                     "ARQ_CAMINHO, DEFINICOES FROM FINPAGFORDEF "
                                                     "WHERE PK_PAGFORDEF = :PERFIL"),
                                      {{QStringLiteral("PERFIL"), perfil}});
    // An unknown key throws before any field changes, so the previous profile stays selected.
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Perfil de pagamento eletrônico %1 não encontrado!").arg(perfil));
    Perfil = perfil;
    m_nroBanco = linhas[0][0].toInt();
    m_layoutEnvio = kxsql::Key(linhas[0][1]);
    m_layoutRetorno = kxsql::Key(linhas[0][2]);
    m_caminhoPerfil = kxsql::Text(linhas[0][3]);
    // Cleared first, so definitions of a previous profile never carry over.
    m_definicoes.clear();
    // DEFINICOES holds lines "NAME=value" separated by CR and/or LF; blank lines are dropped.
    const QStringList defs = kxsql::Text(linhas[0][4]).split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                                Qt::SkipEmptyParts);
    for (const QString& d : defs) {
        const qsizetype igual = d.indexOf(u'=');
        // A line with no '=' or starting with '=' is ignored. The name is trimmed and upper-cased,
        // the value kept as typed: "#empresa_inscricao= 12" stores " 12" under
        // "#EMPRESA_INSCRICAO". A later line with the same name replaces the earlier one.
        if (igual > 0)
            m_definicoes.insert(d.left(igual).trimmed().toUpper(), d.mid(igual + 1));
    }
}

int TdmPagForEnv::NroBanco() const
{
    return m_nroBanco;
}

bool TdmPagForEnv::BancoPadraoFebraban(int nroBanco)
{
    // These bank numbers switch on the FEBRABAN handling used across the module: batching by
    // modality, batch version codes, the A/B/J reading of the return and the write-off of payments
    // reported on sent instructions.
    return nroBanco == 33 || nroBanco == 409 || nroBanco == 422;
}

// `nome` appears only in the error message; `layout` is the ALLEDILAYOUT key taken from the
// profile.
void TdmPagForEnv::Carrega(const QString& nome, qint64 layout)
{
    const auto linhas = kxsql::Select(m_conexao,
                                      QStringLiteral("SELECT EDILAYOUT FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :L"),
                                      {{QStringLiteral("L"), layout}});
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-O perfil de pagamento eletrônico não tem layout de %1!").arg(nome));
    // The folder and file name are kept across the reload, so loading a layout never changes where
    // a file is written or read.
    const QString diretorio = m_formato.Diretorio;
    const QString arquivo = m_formato.NomeArquivo;
    m_formato.CriaTabelasDefinicao();
    m_formato.SetDefinicao(kxsql::Text(linhas[0][0]));
    m_formato.AplicaDefinicao();
    m_formato.Diretorio = diretorio;
    m_formato.NomeArquivo = arquivo;
}

void TdmPagForEnv::CarregaLayoutEnvio()
{
    if (Perfil == 0)
        throw EKxError(QStringLiteral("-Selecione o perfil de pagamento eletrônico!"));
    // Loads the send layout even when one is already loaded.
    Carrega(QStringLiteral("remessa"), m_layoutEnvio);
}

TKxColFormatList* TdmPagForEnv::Reg(const QString& nome) const
{
    // Null for a record the layout does not define; every filler returns at once on null, so a
    // layout may leave any record out.
    return m_formato.IndexOfRegistro(nome) < 0 ? nullptr : m_formato.Registro(nome);
}

// ---------------------------------------------------------------- selection

void TdmPagForEnv::SelecionaTitulos(const QString& lista)
{
    // Works only on a closed qTitulo: while the titles are open, another call changes nothing, and
    // the caller must close them to select again.
    if (qTitulo->Active())
        return;
    // The list is parsed before any query changes, so an invalid list throws with the current
    // selection intact.
    const QList<qint64> chaves = Chaves(lista);
    QString sql = QStringLiteral("SELECT * FROM VIEW_TITULOSPAGFOR WHERE TITULO_VENCIMENTO BETWEEN :DATAINICIAL AND "
                                 ":DATAFINAL");
    // With SomenteTitulosPerfil, the titles whose bank is the bank of some account linked to the
    // profile; otherwise the titles of the session's company.
    if (SomenteTitulosPerfil)
        sql += QStringLiteral(" AND COD_BANCO IN (SELECT CAST(A.FK_BANCO AS INTEGER) FROM FINPAGFORDEFLINKCTACORR L, "
                              "ALLCONTACORRENTE C, ALLAGENCIABANCARIA A WHERE L.FK_PAGFORDEF = :PERFIL "
                              "AND C.PK_CONTACORRENTE = L.FK_CONTACORRENTE "
                              "AND C.FK_AGENCIABANCARIA = A.PK_AGENCIABANCARIA)");
    else
        sql += QStringLiteral(" AND FK_EMPRESAS = :EMPRESA");
    // A list keeps its titles among those of the range, in the program.
    const bool comLista = !lista.trimmed().isEmpty();
    // The set gives MantemChaves a constant-time look-up per row.
    const QSet<qint64> listados(chaves.cbegin(), chaves.cend());
    // Sorted here, not by the server: it would sort every column of the
    // view's wide rows (and spill them to disk) to order four keys.
    qTitulo->SetCommandText(sql);
    // The client-side index orders the titles by due date, supplier, value and key.
    qTitulo->SetIndexFieldNames(QStringLiteral("TITULO_VENCIMENTO;FK_CLIFOR;TITULO_VALOR;PK_CPAG"));
    qTitulo->SetParamByName(QStringLiteral("DATAINICIAL"), DataInicial);
    qTitulo->SetParamByName(QStringLiteral("DATAFINAL"), DataFinal);
    if (SomenteTitulosPerfil)
        qTitulo->SetParamByName(QStringLiteral("PERFIL"), Perfil);
    else
        qTitulo->SetParamByName(QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    qTitulo->Open();
    // The range is queried in full and the titles outside the list are dropped here.
    if (comLista)
        MantemChaves(qTitulo, QStringLiteral("PK_CPAG"), listados);
    // Built after MantemChaves, because the deletions change the record numbers. It maps each
    // title key to the record number of its first row, so LocalizaTitulo can jump to a title
    // without searching.
    m_linhaTitulo.clear();
    qTitulo->DisableControls();
    for (qTitulo->First(); !qTitulo->Eof(); qTitulo->Next()) {
        const qint64 chave = qTitulo->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
        if (!m_linhaTitulo.contains(chave))
            m_linhaTitulo.insert(chave, qTitulo->RecNo());
    }
    qTitulo->First();
    qTitulo->EnableControls();

    // Closed before its command text and parameters change.
    qCPagInstrPagto->Close();
    // Without a list, the instructions of every title of the view due in the
    // range, whatever the bank or company condition of the titles. With one,
    // those of the listed titles due in the range even when the view no
    // longer offers them (paid or changed since they were chosen), so that
    // the remittance can say it left them out.
    qCPagInstrPagto->SetCommandText(
        comLista ? QStringLiteral("SELECT * FROM FINCPAGINSTRPAGTO WHERE FK_CPAG IN (SELECT CP.PK_CPAG FROM FINCPAG "
                                  "CP WHERE CP.DTVENCIMENTO BETWEEN :DATAINICIAL AND :DATAFINAL) "
                                  "ORDER BY PK_CPAGINSTRPAGTO")
                 : QStringLiteral("SELECT * FROM FINCPAGINSTRPAGTO WHERE FK_CPAG IN (SELECT PK_CPAG FROM "
                                  "VIEW_TITULOSPAGFOR WHERE TITULO_VENCIMENTO BETWEEN :DATAINICIAL AND :DATAFINAL) "
                                  "ORDER BY PK_CPAGINSTRPAGTO"));
    // Both instruction queries use only the date range; bank and company filters are not repeated
    // here.
    qCPagInstrPagto->SetParamByName(QStringLiteral("DATAINICIAL"), DataInicial);
    qCPagInstrPagto->SetParamByName(QStringLiteral("DATAFINAL"), DataFinal);
    qCPagInstrPagto->Open();
    // Drops the instructions of titles outside the list.
    if (comLista)
        MantemChaves(qCPagInstrPagto, QStringLiteral("FK_CPAG"), listados);
}

void TdmPagForEnv::MarcaInstrucoes(const QStringList& lista)
{
    // Each string may itself be a comma list; all keys are merged into one set. An invalid key
    // throws even when the instructions are closed.
    QSet<qint64> marcados;
    for (const QString& c : lista)
        for (const qint64 chave : Chaves(c))
            marcados.insert(chave);
    if (!qCPagInstrPagto->Active())
        return;
    // The filter is lifted so that every instruction is set, not only those of the current title.
    const bool filtrado = qCPagInstrPagto->Filtered();
    qCPagInstrPagto->DisableControls();
    qCPagInstrPagto->SetFiltered(false);
    const TKxBookmark atual = qCPagInstrPagto->GetBookmark();
    for (qCPagInstrPagto->First(); !qCPagInstrPagto->Eof(); qCPagInstrPagto->Next()) {
        // An instruction of a listed title gets situation "1"; every other instruction gets "0",
        // whatever it held before.
        const QString situacao
            = marcados.contains(qCPagInstrPagto->FieldByName(QStringLiteral("FK_CPAG"))->AsLargeInt())
                  ? QStringLiteral("1")
                  : QStringLiteral("0");
        // Rows already in the target situation are left untouched, so they record no change to
        // write back.
        if (qCPagInstrPagto->FieldByName(QStringLiteral("SITUACAO"))->AsString().trimmed() == situacao)
            continue;
        qCPagInstrPagto->Edit();
        qCPagInstrPagto->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(situacao);
        qCPagInstrPagto->Post();
    }
    qCPagInstrPagto->SetFiltered(filtrado);
    // Bookmark 0 stands for no current row; a bookmark whose row is gone is not followed.
    if (atual != 0 && qCPagInstrPagto->BookmarkValid(atual))
        qCPagInstrPagto->GotoBookmark(atual);
    qCPagInstrPagto->EnableControls();
}

QString TdmPagForEnv::NomePrevia(const QDate& data, int sequencia)
{
    // Pads the sequence to two digits and keeps the last two: 7 gives "07" and 123 gives "23", so
    // names repeat every hundred files.
    const QString numero = QStringLiteral("%1").arg(sequencia, 2, 10, QLatin1Char('0'));
    // "PG", then day and month of `data` as ddMM, then the two digits and ".rem".
    return QStringLiteral("PG") + data.toString(QStringLiteral("ddMM")) + numero.right(2) + QStringLiteral(".rem");
}

void TdmPagForEnv::GravaSelecao(const QList<qint64>& marcados, const QString& nomePrevia)
{
    // Without an open, non-empty title selection nothing is written.
    if (!qTitulo->Active() || qTitulo->IsEmpty())
        return;
    const QSet<qint64> escolhidos(marcados.cbegin(), marcados.cend());
    // The instructions chosen: those of the titles released.
    QStringList lista;
    QList<qint64> chaves;
    // The keys are collected first, so the loop below does not depend on qTitulo's cursor while
    // entities load and save.
    for (qTitulo->First(); !qTitulo->Eof(); qTitulo->Next())
        chaves << qTitulo->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    const bool filtrado = qCPagInstrPagto->Filtered();
    qCPagInstrPagto->DisableControls();
    try {
        // Every title change, the instruction situations and their write-back share this
        // transaction; only the Commit at the end makes them final.
        TKxTransacao tx(m_conexao);
        for (const qint64 chave : std::as_const(chaves)) {
            auto titulo = TEntidadeCustom::Create<TfinCPag>();
            // A title that no longer loads is skipped; its instructions still follow the marks set
            // below.
            if (!titulo->Load(chave))
                continue;
            TKxDataSet* ds = titulo->DataSet();
            const int atual = ds->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger();
            int alvo = atual;
            QString texto;
            // Titles are moved only between situations 1 and 2; a title in any other situation
            // keeps it.
            if (escolhidos.contains(chave) && atual == 1) {
                // Throws when the title is outside the user's approval limit, aborting the whole
                // selection before the Commit.
                VerificaAlcadaEnvio(*titulo);
                alvo = 2;
                texto = QStringLiteral("TÍTULO LIBERADO AO BANCO > ") + nomePrevia;
            } else if (!escolhidos.contains(chave) && atual == 2) {
                // Only a title released earlier goes back: one waiting for
                // approval is not approved by being listed.
                alvo = 1;
                texto = QStringLiteral("TÍTULO RETORNADO COMO PENDENTE > ") + nomePrevia;
            }
            // Titles already released and still chosen stay on the list, so their instructions
            // remain chosen.
            if (alvo == 2)
                lista << QString::number(chave);
            if (alvo == atual)
                continue;
            titulo->AlteraSituacao(alvo, texto);
            // Posts only when AlteraSituacao left the record in an edit state.
            if (ds->State() != dsBrowse)
                ds->Post();
            // Each title is written as it is changed, inside the transaction.
            ds->ApplyChanges(false);
        }
        // The instructions of the released titles become "1" and all others "0", through
        // MarcaInstrucoes.
        MarcaInstrucoes(lista);
        // The filter is lifted before the write-back, with every instruction row in view.
        qCPagInstrPagto->SetFiltered(false);
        qCPagInstrPagto->ApplyChanges(false);
        tx.Commit();
    } catch (...) {
        // On any failure the filter and bound controls are restored before the error goes on to
        // the caller.
        qCPagInstrPagto->SetFiltered(filtrado);
        qCPagInstrPagto->EnableControls();
        throw;
    }
    // Reopened after the Commit so the rows shown are those stored on the server.
    qCPagInstrPagto->Close();
    qCPagInstrPagto->Open();
    qCPagInstrPagto->SetFiltered(filtrado);
    qCPagInstrPagto->EnableControls();
}

bool TdmPagForEnv::LocalizaTitulo(qint64 chave)
{
    // False for a title outside the current selection: dropped by the list, or no longer offered
    // by the view.
    const auto it = m_linhaTitulo.constFind(chave);
    if (it == m_linhaTitulo.cend())
        return false;
    // Moves qTitulo to the title, so the fillers read it.
    qTitulo->SetRecNo(it.value());
    return true;
}

QString TdmPagForEnv::TextoInstrucao(const char* coluna) const
{
    // Reads the current instruction row, whichever one the caller has positioned.
    return qCPagInstrPagto->FieldByName(QString::fromLatin1(coluna))->AsString();
}

QString TdmPagForEnv::TextoTitulo(const char* coluna) const
{
    return qTitulo->FieldByName(QString::fromLatin1(coluna))->AsString();
}

TKxDecimal TdmPagForEnv::DecimalTitulo(const char* coluna) const
{
    TKxField* f = qTitulo->FieldByName(QString::fromLatin1(coluna));
    // A null value is read as zero at two places.
    return f->IsNull() ? TKxDecimal(0, 2) : f->AsBCD();
}

QString TdmPagForEnv::ModalidadeAtual() const
{
    return TextoInstrucao("MODALIDADEPAGTO").trimmed();
}

void TdmPagForEnv::DecodificaCodBarras()
{
    // Fills the information that CodBarrasInfo returns; the loops call it before the fillers read
    // that information.
    m_instrucao->DecodificaCodBarras();
}

// ---------------------------------------------------------------- fillers

void TdmPagForEnv::PreencheDefinicoes(const QString& nome)
{
    // The profile's definitions are copied into the record's columns of the same names; the
    // fillers that run later may overwrite them.
    TKxColFormatList* r = Reg(nome);
    if (!r)
        return;
    for (auto it = m_definicoes.cbegin(); it != m_definicoes.cend(); ++it)
        r->ColByName(it.key())->SetAsString(it.value());
}

void TdmPagForEnv::PreencheArquivo(const QString& nome)
{
    TKxColFormatList* r = Reg(nome);
    if (!r)
        return;
    // The record's own name goes into #ARQ_CODE_LINE.
    r->ColByName(QStringLiteral("#ARQ_CODE_LINE"))->SetAsString(nome);
    // The server date and time are taken once per remittance in GeraRemessa, so every record of a
    // file carries the same stamp.
    r->ColByName(QStringLiteral("#ARQ_GRAVACAO_DATA"))->SetAsDateTime(m_dataServidor);
    r->ColByName(QStringLiteral("#ARQ_SEQUENCIA"))->SetAsInteger(SequenciaArquivo);
    // m_regArquivo has already been advanced for this record, so it holds the record's position in
    // the file.
    r->ColByName(QStringLiteral("#ARQ_SEQUENCIA_REG"))->SetAsInteger(m_regArquivo);
    r->ColByName(QStringLiteral("#ARQ_SEQUENCIA_REG2"))->SetAsInteger(m_regArquivo);
    r->ColByName(QStringLiteral("#ARQ_GRAVACAO_HORA"))->SetAsDateTime(m_horaServidor);
    // Runs after the definitions, whose company registration and type it rewrites in place.
    AjustaEmpresa(nome);
}

void TdmPagForEnv::AjustaEmpresa(const QString& nome)
{
    TKxColFormatList* r = Reg(nome);
    if (!r)
        return;
    if (r->IndexOfCol(QStringLiteral("#EMPRESA_INSCRICAO_TIPO")) >= 0) {
        TKxColFormat* tipo = r->ColByName(QStringLiteral("#EMPRESA_INSCRICAO_TIPO"));
        // The profile's "J" becomes "2" and "F" becomes "1"; any other value is left as it is.
        if (tipo->AsString() == QLatin1String("J"))
            tipo->SetAsString(QStringLiteral("2"));
        else if (tipo->AsString() == QLatin1String("F"))
            tipo->SetAsString(QStringLiteral("1"));
    }
    // The complementary account is always written as zero.
    r->ColByName(QStringLiteral("#EMPRESA_CONTA_COMPLEMENTAR"))->SetAsInteger(0);
    if (r->IndexOfCol(QStringLiteral("#EMPRESA_INSCRICAO")) >= 0) {
        TKxColFormat* inscricao = r->ColByName(QStringLiteral("#EMPRESA_INSCRICAO"));
        // The registration goes to the file as digits only, e.g. "12.345.678/0001-99" as
        // "12345678000199".
        inscricao->SetAsString(SemMascara(inscricao->AsString()));
    }
}

void TdmPagForEnv::PreencheFornecedor(const QString& nome)
{
    TKxColFormatList* r = Reg(nome);
    if (!r)
        return;
    const auto texto = [r](const char* macro, const QString& valor) {
        r->ColByName(QString::fromLatin1(macro))->SetAsString(valor);
    };
    const auto inteiro = [r](const char* macro, qint64 valor) {
        r->ColByName(QString::fromLatin1(macro))->SetAsInteger(valor);
    };
    texto("#FOR_CODIGO", TextoTitulo("FOR_CODIGO"));
    texto("#FOR_NOME", TextoTitulo("FOR_NOME"));
    // Any type but "J" is handled as a person's registration.
    const bool juridica = TextoTitulo("FOR_INSCRICAO_TIPO").trimmed() == QLatin1String("J");
    texto("#FOR_INSCRICAO_TIPO", juridica ? QStringLiteral("2") : QStringLiteral("1"));
    const QString inscricao = SemMascara(TextoTitulo("FOR_INSCRICAO"));
    texto("#FOR_INSCRICAO", inscricao);
    // A company's 14 digits split 8/4/2: "12345678000199" gives base "12345678", branch "0001" and
    // control "99". A person's 11 split 9/2 with branch "0000": "12345678901" gives "123456789"
    // and "01".
    texto("#FOR_INSCRICAO_BASE", juridica ? inscricao.left(8) : inscricao.left(9));
    texto("#FOR_INSCRICAO_FILIAL", juridica ? inscricao.mid(8, 4) : QStringLiteral("0000"));
    texto("#FOR_INSCRICAO_CONTROLE", juridica ? inscricao.mid(12, 2) : inscricao.mid(9, 2));
    texto("#FOR_END", TextoTitulo("FOR_END"));
    const QString cep = TextoTitulo("FOR_CEP");
    // "01234-567" gives the prefix "01234" and the suffix "567"; with no dash, the whole text is
    // the prefix and the suffix column is not written.
    const qsizetype traco = cep.indexOf(u'-');
    texto("#FOR_CEP", traco >= 0 ? cep.left(traco) : cep);
    if (traco >= 0)
        texto("#FOR_CEP_SUFIXO", cep.mid(traco + 1, 10));

    // A bank code that is missing or not a number reads as 0; the title is logged and the account,
    // city and state columns stay unfilled.
    const int banco = TextoInstrucao("FK_BANCOS").trimmed().toInt();
    if (banco == 0) {
        Mensagem(QStringLiteral("Não informado o código do banco no documento ") + TextoTitulo("PK_CPAG"));
        return;
    }
    inteiro("#FOR_CTA_CORRENTE_BANCO", banco);
    // Modality 31 with any bank but 237 zeroes the four account columns; every other case fills
    // them from the instruction.
    if (ModalidadeAtual() != QLatin1String("31") || banco == 237) {
        inteiro("#FOR_CTA_CORRENTE_AGENCIA", TextoInstrucao("AGENCIANRO").trimmed().toLongLong());
        texto("#FOR_CTA_CORRENTE_AGENCIA_DIG", TextoInstrucao("AGENCIADIG").trimmed());
        // The account number goes as read; its digit, the agency and the agency digit are trimmed.
        texto("#FOR_CTA_CORRENTE", TextoInstrucao("CTACORRNRO"));
        texto("#FOR_CTA_CORRENTE_DIG", TextoInstrucao("CTACORRDIG").trimmed());
    } else {
        // A slip of another bank is paid by its bar code, not into an account.
        for (const char* macro : {"#FOR_CTA_CORRENTE_AGENCIA", "#FOR_CTA_CORRENTE_AGENCIA_DIG", "#FOR_CTA_CORRENTE",
                                  "#FOR_CTA_CORRENTE_DIG"})
            inteiro(macro, 0);
    }
    texto("#FOR_MUN", TextoTitulo("FOR_MUN"));
    texto("#FOR_UF", TextoTitulo("FOR_UF"));
}

qint64 TdmPagForEnv::CheckHorizontal(const QString& banco, const QString& agencia, const QString& conta,
                                     const TKxDecimal& valorPagto)
{
    // Keeps only ASCII digits, so masks, letters and other scripts' digits are dropped.
    const auto digitos = [](const QString& texto) {
        QString d;
        for (const QChar c : texto.trimmed())
            if (c.isDigit() && c.unicode() < 128)
                d += c;
        return d;
    };
    // Padded or cut to 4, 4 and 10 digits, the parts form an 18-digit number, which fits in a
    // qint64. Bank "237", agency "1234" and account "56789-0" give 023712340000567890.
    const QString juntos = CompletaZeros(digitos(banco), 4) + CompletaZeros(digitos(agencia), 4) + CompletaZeros(digitos(conta), 10);
    const qint64 numero = juntos.toLongLong();
    // The net value counts in hundredths: with 100.50, (23712340000567890 + 10050) * 5 =
    // 118561700002889700.
    return (numero + valorPagto.Rescaled(2).Units()) * 5;
}

void TdmPagForEnv::PreencheTitulo(const QString& nome)
{
    TKxColFormatList* r = Reg(nome);
    if (!r)
        return;
    const auto poe = [r](const char* macro, const QVariant& valor) {
        r->ColByName(QString::fromLatin1(macro))->SetValue(valor);
    };
    const auto texto = [r](const char* macro, const QString& valor) {
        r->ColByName(QString::fromLatin1(macro))->SetAsString(valor);
    };
    const auto data = [r](const char* macro, const QDate& valor) {
        // An invalid date leaves the column as it was; it is not cleared.
        if (valor.isValid())
            r->ColByName(QString::fromLatin1(macro))->SetAsDateTime(valor);
    };
    const TKxDecimal valor = DecimalTitulo("TITULO_VALOR");
    const TKxDecimal desconto = DecimalTitulo("TITULO_DESCONTO");
    const QDate vencimento = qTitulo->FieldByName(QStringLiteral("TITULO_VENCIMENTO"))->AsDate();
    r->ColByName(QStringLiteral("#TITULO_IDENTIFICADOR"))
        ->SetAsInteger(qTitulo->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt());
    texto("#TITULO_NUMERO_NO_BANCO", TextoInstrucao("NUMERONOBANCO"));
    texto("#TITULO_REFERENCIA", TextoTitulo("TITULO_REFERENCIA"));
    data("#TITULO_VENCIMENTO", vencimento);
    data("#TITULO_EMISSAO", qTitulo->FieldByName(QStringLiteral("TITULO_EMISSAO"))->AsDate());
    data("#TITULO_DESCONTO_DATA_LIMITE", qTitulo->FieldByName(QStringLiteral("TITULO_DESCONTO_DATA_LIMITE"))->AsDate());
    poe("#TITULO_VALOR", QVariant::fromValue(valor));
    // The value paid is the title's value less its discount.
    poe("#TITULO_VALOR_PAGTO", QVariant::fromValue(valor - desconto));
    poe("#TITULO_DESCONTO", QVariant::fromValue(desconto));
    r->ColByName(QStringLiteral("#TITULO_ACRESCIMO"))->SetAsInteger(0);
    TKxField* efetivacao = qCPagInstrPagto->FieldByName(QStringLiteral("DTEFETIVACAOPAGTO"));
    // Without an effective date on the instruction, the due date stands for both the effective and
    // the planned payment date.
    const QDate pagamento = efetivacao->IsNull() ? vencimento : efetivacao->AsDate();
    data("#TITULO_PAGTO_DT_EFETIVACAO", pagamento);
    data("#TITULO_PAGTO_DT_PREVISTA", pagamento);
    const QString modalidade = ModalidadeAtual();
    texto("#TITULO_PAGTO_MODALIDADE", modalidade);
    texto("#MODO_PAGAMENTO", modalidade);
    // The layout's own table of clearing houses, when it has one, serves any
    // bank: FEBRABAN 240 routes every transfer by it (000 the bank's own, 700
    // DOC, 018 TED), not only those of the banks below.
    const QString camara = m_formato.ExisteTabela(QStringLiteral("#CODIGO_CAMARA_COMPENSACAO"))
                               ? m_formato.DescricaoCodigo(QStringLiteral("#CODIGO_CAMARA_COMPENSACAO"), modalidade)
                                     .trimmed()
                               : QString();
    // A non-blank code from the layout's table always wins; the fixed codes below apply only when
    // the layout has no code for the modality, is FEBRABAN-style and the bank is one of
    // BancoPadraoFebraban's.
    if (!camara.isEmpty()) {
        texto("#CODIGO_CAMARA_COMPENSACAO", camara);
    } else if (m_formato.ExisteTabela(QStringLiteral("#PROC_STYLE_FEBRABAN")) && BancoPadraoFebraban(m_nroBanco)) {
        const int modo = modalidade.toInt();
        // Only modalities 1, 3, 41 and 43 get a code here; any other leaves the column as it was.
        if (modo == 1)
            texto("#CODIGO_CAMARA_COMPENSACAO", QStringLiteral("000"));
        else if (modo == 3)
            texto("#CODIGO_CAMARA_COMPENSACAO", QStringLiteral("700"));
        else if (modo == 41 || modo == 43)
            texto("#CODIGO_CAMARA_COMPENSACAO", QStringLiteral("018"));
    }
    // The title kind is always 4 and the movement code and due factor are always 0;
    // PreencheCodigoBarras may write a real due factor afterwards.
    r->ColByName(QStringLiteral("#TITULO_ESPECIE"))->SetAsInteger(4);
    texto("#TITULO_MOVTO_TIPO", TextoInstrucao("TIPOMOVIMENTO"));
    r->ColByName(QStringLiteral("#TITULO_MOVTO_CODIGO"))->SetAsInteger(0);
    r->ColByName(QStringLiteral("#TITULO_FATOR_VENCIMENTO"))->SetAsInteger(0);
    // Taken over the instruction's bank, agency and account with the net value, as CheckHorizontal
    // computes it.
    texto("#TITULO_CHECK_HORIZONTAL",
          QString::number(CheckHorizontal(TextoInstrucao("FK_BANCOS"), TextoInstrucao("AGENCIANRO"),
                                           TextoInstrucao("CTACORRNRO"), valor - desconto)));
}

void TdmPagForEnv::PreencheCodigoBarras(const QString& nome)
{
    TKxColFormatList* r = Reg(nome);
    if (!r)
        return;
    // Reads what the last DecodificaCodBarras produced for the current instruction.
    const TCodBarrasInfo& cb = m_instrucao->CodBarrasInfo();
    const bool temCodigo = !TextoInstrucao("CODIGOBARRAS").trimmed().isEmpty();
    // The typed line goes blank when the instruction holds a bar code, and carries the decoded
    // code otherwise.
    r->ColByName(QStringLiteral("#COD_BARRAS_LINHADIGITAVEL"))->SetAsString(temCodigo ? QString() : cb.Codigo);
    r->ColByName(QStringLiteral("#COD_BARRAS_CAMPO_LIVRE"))->SetAsString(cb.CampoLivre);
    r->ColByName(QStringLiteral("#COD_BARRAS_DIGITO"))->SetAsInteger(cb.DV);
    r->ColByName(QStringLiteral("#COD_BARRAS_MOEDA"))->SetAsInteger(cb.Moeda);
    r->ColByName(QStringLiteral("#COD_BARRAS_VALOR"))->SetValue(QVariant::fromValue(cb.Valor));
    r->ColByName(QStringLiteral("#TITULO_CARTEIRA"))->SetAsInteger(cb.Carteira);
    r->ColByName(QStringLiteral("#TITULO_FATOR_VENCIMENTO"))->SetAsInteger(cb.FatorVencimento);
    // Runs after PreencheTitulo, so the number taken from the bar code replaces the instruction's
    // NUMERONOBANCO.
    r->ColByName(QStringLiteral("#TITULO_NUMERO_NO_BANCO"))->SetAsString(cb.NossoNumero);
}

void TdmPagForEnv::PreencheDoc(const QString& nome)
{
    TKxColFormatList* r = Reg(nome);
    if (!r)
        return;
    const TCodBarrasInfo& cb = m_instrucao->CodBarrasInfo();
    // DOC type, purpose and account type come straight from the instruction, with the bar-code
    // parts beside them.
    r->ColByName(QStringLiteral("#TITULO_DOC_COMP_TIPO"))->SetAsString(TextoInstrucao("DOCTIPO"));
    r->ColByName(QStringLiteral("#TITULO_DOC_COMP_FINALIDADE"))->SetAsString(TextoInstrucao("DOCFINALIDADE"));
    r->ColByName(QStringLiteral("#TITULO_DOC_TIPO_CONTA"))->SetAsString(TextoInstrucao("DOCTIPOCONTA"));
    r->ColByName(QStringLiteral("#COD_BARRAS_CAMPO_LIVRE"))->SetAsString(cb.CampoLivre);
    r->ColByName(QStringLiteral("#COD_BARRAS_DIGITO"))->SetAsInteger(cb.DV);
    r->ColByName(QStringLiteral("#COD_BARRAS_MOEDA"))->SetAsInteger(cb.Moeda);
    r->ColByName(QStringLiteral("#COD_BARRAS_VALOR"))->SetValue(QVariant::fromValue(cb.Valor));
}

void TdmPagForEnv::AjustaValorCodigoBarras(const QString& nome, const QString& modalidade)
{
    TKxColFormatList* r = Reg(nome);
    // For modality 31 the value decoded from the bar code stands; for any other, the title's value
    // replaces it.
    if (!r || modalidade.trimmed() == QLatin1String("31"))
        return;
    const QVariant valor = r->ColByName(QStringLiteral("#TITULO_VALOR"))->Value();
    r->ColByName(QStringLiteral("#COD_BARRAS_VALOR"))->SetValue(valor);
}

void TdmPagForEnv::PreencheTotais(const QString& nome)
{
    TKxColFormatList* r = Reg(nome);
    if (!r)
        return;
    // File totals: the titles counted and their net values summed while the details were written.
    r->ColByName(QStringLiteral("#ARQ_TITULOS_QTD_TOTAL"))->SetAsInteger(m_titulos);
    r->ColByName(QStringLiteral("#ARQ_TITULOS_QTD_TOTAL2"))->SetAsInteger(m_titulos);
    r->ColByName(QStringLiteral("#ARQ_TITULOS_VALOR_TOTAL"))->SetValue(QVariant::fromValue(m_total));
}

void TdmPagForEnv::PreencheProcesso(const QString& nome)
{
    TKxColFormatList* r = Reg(nome);
    if (!r)
        return;
    // Origin 1 and type 0 are fixed; the bank name is always written blank.
    r->ColByName(QStringLiteral("#PROC_COD_ORIGEM"))->SetAsInteger(1);
    r->ColByName(QStringLiteral("#PROC_TIPO"))->SetAsInteger(0);
    r->ColByName(QStringLiteral("#PROC_BANCO_NRO"))->SetAsString(QString::number(m_nroBanco));
    r->ColByName(QStringLiteral("#PROC_BANCO_NOME"))->SetAsString(QString());
}

void TdmPagForEnv::PreencheLote(const QString& nome, const QString& segmento)
{
    TKxColFormatList* r = Reg(nome);
    if (!r)
        return;
    r->ColByName(QStringLiteral("#LOTE_CODIGO"))->SetAsInteger(m_lote);
    r->ColByName(QStringLiteral("#LOTE_LAYOUT"))->SetAsInteger(m_layoutLote);
    r->ColByName(QStringLiteral("#LOTE_SEQUENCIA_REG"))->SetAsInteger(m_seqLote);
    r->ColByName(QStringLiteral("#LOTE_SEGMENTO"))->SetAsString(segmento);
    // Two more than the details counted: a batch of 3 detail records writes 5, taking in its
    // header and trailer.
    r->ColByName(QStringLiteral("#LOTE_TITULOS_QTD_TOTAL"))->SetAsInteger(m_titulosLote + 2);
    r->ColByName(QStringLiteral("#LOTE_TITULOS_VALOR_TOTAL"))->SetValue(QVariant::fromValue(m_totalLote));
    // The number of batches opened so far, the same as the current batch code.
    r->ColByName(QStringLiteral("#LOTE_QTD_TOTAL"))->SetAsInteger(m_lote);
    // Only FEBRABAN-style layouts get a version: "040" for most banks, and for those of
    // BancoPadraoFebraban "030" in a J batch and "031" in any other.
    if (m_formato.ExisteTabela(QStringLiteral("#PROC_STYLE_FEBRABAN"))) {
        QString versao = QStringLiteral("040");
        if (BancoPadraoFebraban(m_nroBanco))
            versao = segmento == QLatin1String("J") ? QStringLiteral("030") : QStringLiteral("031");
        r->ColByName(QStringLiteral("#LOTE_VERSAO_FEBRABAN"))->SetAsString(versao);
    }
}

void TdmPagForEnv::PreencheDetalhe(const QString& nome, const QString& segmento)
{
    // The fillers run in this order, and a later one overwrites a column an earlier one wrote;
    // batch headers and trailers are filled by this same sequence.
    PreencheDefinicoes(nome);
    PreencheArquivo(nome);
    PreencheFornecedor(nome);
    PreencheTitulo(nome);
    PreencheCodigoBarras(nome);
    PreencheDoc(nome);
    PreencheProcesso(nome);
    PreencheLote(nome, segmento);
}

// ---------------------------------------------------------------- remittance

void TdmPagForEnv::Grava(const QString& nome)
{
    // A record the layout lacks is skipped without error, except J-52, which a J detail cannot do
    // without.
    if (Reg(nome))
        m_formato.GravaRegistro(nome);
    else if (nome == QLatin1String("3J52"))
        throw EKxError(QStringLiteral("-O layout de remessa não tem o registro \"3J52\", que segue cada "
                                      "pagamento de título!"));
}

void TdmPagForEnv::GeraRemessa()
{
    if (Perfil == 0)
        throw EKxError(QStringLiteral("-Selecione o perfil de pagamento eletrônico!"));
    if (!qTitulo->Active() || !qCPagInstrPagto->Active())
        throw EKxError(QStringLiteral("-Selecione os títulos antes de gerar a remessa!"));
    // Posts any edit still pending on the instructions before they are read.
    qCPagInstrPagto->CheckBrowseMode();
    // The send layout is loaded only when no layout is loaded at all.
    if (m_formato.RegistroCount() == 0)
        CarregaLayoutEnvio();
    // The published totals stay zero unless the whole remittance succeeds.
    m_log.clear();
    QtdTitulos = 0;
    ValorTotal = TKxDecimal(0, 2);

    auto perfil = TEntidadeCustom::Create<TFinPagForDef>();
    if (!perfil->Load(Perfil))
        throw EKxError(QStringLiteral("-Perfil de pagamento eletrônico %1 não encontrado!").arg(Perfil));
    // Taken at once, in a transaction of its own: a number handed out is
    // never handed out again, whatever happens to this file.
    SequenciaArquivo = perfil->ProximaSequenciaArquivo();
    // Both are read once, so every record of the file carries the same server stamp.
    m_dataServidor = m_conexao->DATE();
    m_horaServidor = m_conexao->DATETIME();
    // Every count of the file and its batches starts from zero.
    m_regArquivo = m_titulos = m_lote = m_layoutLote = m_titulosLote = m_seqLote = 0;
    m_total = m_totalLote = TKxDecimal(0, 2);
    m_enviadas.clear();

    m_formato.Sequencia = SequenciaArquivo;
    // The Diretorio property, when set, overrides the profile's folder; a separator is added when
    // missing, so "C:\rem" becomes "C:\rem/".
    m_formato.Diretorio = Diretorio.isEmpty() ? m_caminhoPerfil : Diretorio;
    if (!m_formato.Diretorio.isEmpty() && !m_formato.Diretorio.endsWith(u'/') && !m_formato.Diretorio.endsWith(u'\\'))
        m_formato.Diretorio += QLatin1Char('/');
    m_formato.NomeArquivo.clear();

    const bool filtrado = qCPagInstrPagto->Filtered();
    qTitulo->DisableControls();
    qCPagInstrPagto->DisableControls();
    qCPagInstrPagto->SetFiltered(false);
    // Puts back the filter and the bound controls on both the success and the failure path.
    const auto restaura = [&] {
        qCPagInstrPagto->SetFiltered(filtrado);
        qCPagInstrPagto->EnableControls();
        qTitulo->EnableControls();
    };
    QString caminhoFinal;
    try {
        m_formato.CriaArquivo();
        // The file header "0" is written only when the layout defines it; it is record 1 of the
        // file.
        if (TKxColFormatList* r = Reg(QStringLiteral("0"))) {
            r->ResetConstantes();
            ++m_regArquivo;
            PreencheDefinicoes(QStringLiteral("0"));
            PreencheArquivo(QStringLiteral("0"));
            PreencheProcesso(QStringLiteral("0"));
            Grava(QStringLiteral("0"));
        }
        // A FEBRABAN-style layout writes batches of segments; any other writes one record per
        // instruction.
        if (m_formato.ExisteTabela(QStringLiteral("#PROC_STYLE_FEBRABAN")))
            GravaTitulosFebraban();
        else
            GravaTitulos();
        // Counted before the trailer is filled, so the trailer's sequence equals the number of
        // records, itself included.
        ++m_regArquivo;
        if (TKxColFormatList* r = Reg(QStringLiteral("9"))) {
            r->ResetConstantes();
            PreencheDefinicoes(QStringLiteral("9"));
            PreencheArquivo(QStringLiteral("9"));
            PreencheTotais(QStringLiteral("9"));
            PreencheProcesso(QStringLiteral("9"));
            PreencheLote(QStringLiteral("9"), QString());
            Grava(QStringLiteral("9"));
        }

        TKxTransacao tx(m_conexao);
        // Moves the titles' accounts and marks the instructions written as sent, inside this
        // transaction.
        GravaRetaguarda();
        // The file takes its name only when whole, just before the
        // instructions count it as sent.
        m_formato.FechaArquivo();
        // Kept so the catch can remove the named file if the Commit fails.
        caminhoFinal = m_formato.CaminhoArquivo();
        tx.Commit();
    } catch (...) {
        // Any failure removes the partial file and, once it has been named, the final one.
        m_formato.DescartaArquivo();
        if (!caminhoFinal.isEmpty())
            QFile::remove(caminhoFinal);
        // The instructions written stay chosen for the next attempt.
        for (const qint64 chave : std::as_const(m_enviadas)) {
            if (!qCPagInstrPagto->Locate(QStringLiteral("PK_CPAGINSTRPAGTO"), chave))
                continue;
            if (qCPagInstrPagto->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("1"))
                continue;
            qCPagInstrPagto->Edit();
            qCPagInstrPagto->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("1"));
            qCPagInstrPagto->Post();
        }
        restaura();
        throw;
    }
    // Only a successful run publishes the count and total of the titles written.
    restaura();
    QtdTitulos = m_titulos;
    ValorTotal = m_total;
}

void TdmPagForEnv::GravaTitulos()
{
    // The progress counts every instruction row, chosen or not, since the filter is already
    // lifted.
    const int linhas = qCPagInstrPagto->RecordCount();
    const bool tem12 = Reg(QStringLiteral("12")) != nullptr;
    const bool tem13 = Reg(QStringLiteral("13")) != nullptr;
    int n = 0;
    for (qCPagInstrPagto->First(); !qCPagInstrPagto->Eof(); qCPagInstrPagto->Next()) {
        ++n;
        // Only instructions in situation "1" are written.
        if (TextoInstrucao("SITUACAO").trimmed() != QLatin1String("1"))
            continue;
        const qint64 titulo = qCPagInstrPagto->FieldByName(QStringLiteral("FK_CPAG"))->AsLargeInt();
        if (!LocalizaTitulo(titulo)) {
            // Paid or changed since it was chosen: it stays chosen, unsent.
            AddLog(QStringLiteral("Título %1 não está mais disponível para pagamento; sua instrução não foi "
                                  "enviada e continua escolhida.")
                       .arg(titulo));
            continue;
        }
        // The share of rows passed: row 5 of 20 shows 25.
        Progresso = int(double(n) / double(linhas) * 100.0);
        if (OnProgresso)
            OnProgresso(this);
        // Counted before the record is filled, so it carries its own position and the totals
        // include it.
        ++m_regArquivo;
        ++m_titulos;
        m_total = m_total + (DecimalTitulo("TITULO_VALOR") - DecimalTitulo("TITULO_DESCONTO"));
        // Decoded before the fillers that read the bar-code information.
        DecodificaCodBarras();
        const QString modalidade = ModalidadeAtual();
        const QString um = QStringLiteral("1");
        if (TKxColFormatList* r = Reg(um))
            r->ResetConstantes();
        PreencheDefinicoes(um);
        PreencheArquivo(um);
        PreencheFornecedor(um);
        PreencheTitulo(um);
        PreencheCodigoBarras(um);
        AjustaValorCodigoBarras(um, modalidade);
        // The complements are reset for every title, used or not.
        if (tem12)
            Reg(QStringLiteral("12"))->ResetConstantes();
        if (tem13)
            Reg(QStringLiteral("13"))->ResetConstantes();
        QString complemento;
        if (tem12) {
            PreencheDoc(QStringLiteral("12"));
            complemento = QStringLiteral("12");
        }
        // Record "12" complements every title; for modality 31, record "13" takes its place when
        // the layout has one.
        if (modalidade == QLatin1String("31") && tem13) {
            PreencheDoc(QStringLiteral("13"));
            complemento = QStringLiteral("13");
        }
        // The detail and its complement are written as one call.
        if (Reg(um)) {
            if (complemento.isEmpty())
                m_formato.GravaRegistro(um);
            else
                m_formato.GravaRegistros({um, complemento});
        }
        // Every instruction that gets this far is recorded as sent, even when the layout has no
        // record "1".
        m_enviadas << qCPagInstrPagto->FieldByName(QStringLiteral("PK_CPAGINSTRPAGTO"))->AsLargeInt();
    }
}

void TdmPagForEnv::GravaTitulosFebraban()
{
    // Batch numbers start again for every file.
    m_lote = 0;
    // The passes: one per modality, in modality order, for the banks that
    // batch by modality; one over every instruction for the others.
    struct TLinha {
        qint64 instrucao;
        QString modalidade;
    };
    QVector<TLinha> linhas;
    // Only rows in situation "1" are collected; the loop lifts nothing, since GeraRemessa has
    // already lifted the filter.
    for (qCPagInstrPagto->First(); !qCPagInstrPagto->Eof(); qCPagInstrPagto->Next()) {
        // As in the plain style, only the instructions chosen go to the bank:
        // one not chosen (or already sent) must never be paid by this file.
        if (TextoInstrucao("SITUACAO").trimmed() != QLatin1String("1"))
            continue;
        linhas.push_back({qCPagInstrPagto->FieldByName(QStringLiteral("PK_CPAGINSTRPAGTO"))->AsLargeInt(),
                          ModalidadeAtual()});
    }
    QVector<QVector<TLinha>> passes;
    // FEBRABAN 240 gives each batch one form of posting: a layout that says
    // so ("#LOTE_POR_MODALIDADE") is batched by modality whatever its bank.
    const bool porModalidade = BancoPadraoFebraban(m_nroBanco)
                               || m_formato.ExisteTabela(QStringLiteral("#LOTE_POR_MODALIDADE"));
    // Modalities compare as text. With "03", "01", "41", "03" the stable sort gives "01", "03",
    // "03", "41", and so three passes, each keeping the instructions' own order.
    if (porModalidade && !linhas.isEmpty()) {
        std::stable_sort(linhas.begin(), linhas.end(),
                         [](const TLinha& a, const TLinha& b) { return a.modalidade < b.modalidade; });
        for (const TLinha& l : linhas) {
            if (passes.isEmpty() || passes.last().last().modalidade != l.modalidade)
                passes.push_back({});
            passes.last().push_back(l);
        }
    } else {
        // A single pass over every instruction, even when there are none; such a pass writes no
        // batch.
        passes.push_back(linhas);
    }
    // An instruction takes the first segment, in this order, whose any rule includes its modality;
    // one that no rule includes gets no detail or segment here.
    const struct {
        const char* segmento;
        std::initializer_list<const char*> regras;
    } kSegmentos[] = {
        {"A", {"@PAG_DIVERSOS", "@PAG_CTACORR", "@PAG_CTAPOUP"}},
        {"J", {"@PAG_TITULOS", "@PAG_TITULOS_OUTRO", "@PAG_TITULOS_MESMO"}},
        {"B", {"@PAG_DOCTEDCHQ", "@PAG_DOC", "@PAG_TED_OUTRO", "@PAG_TED_MESMO"}},
        {"O", {"@PAG_CONSUMO", "@PAG_TRIBUTOS"}},
        {"N", {"@PAG_DARF"}},
    };
    for (const QVector<TLinha>& passe : std::as_const(passes)) {
        QList<TEnvio> envios;
        for (const TLinha& l : passe) {
            TEnvio e;
            e.instrucao = l.instrucao;
            for (const auto& s : kSegmentos) {
                bool achou = false;
                for (const char* regra : s.regras)
                    if (m_formato.CodigoNaRegra(QString::fromLatin1(regra), l.modalidade)) {
                        achou = true;
                        break;
                    }
                if (achou) {
                    e.detalhe = QStringLiteral("3");
                    e.segmento = QString::fromLatin1(s.segmento);
                    break;
                }
            }
            envios << e;
        }
        // Every pass writes up to five batches, in the order A, B, J, O, N; a segment with no
        // instruction in the pass writes nothing.
        for (const char* segmento : {"A", "B", "J", "O", "N"})
            GravaLoteSegmento(envios, QStringLiteral("3"), QString::fromLatin1(segmento));
    }
}

void TdmPagForEnv::GravaLoteSegmento(const QList<TEnvio>& envios, const QString& detalhe, const QString& segmento)
{
    // Every batch starts its own counts and total.
    m_titulosLote = 0;
    m_seqLote = 0;
    m_totalLote = TKxDecimal(0, 2);
    const QString codigo = detalhe + segmento;
    // The detail code, such as "3A", picks the batch layout and the suffix of the header "1" and
    // trailer "5" record names.
    m_layoutLote = m_formato.DescricaoCodigo(QStringLiteral("#LOTE_LAYOUT"), codigo).trimmed().toInt();
    const QString h = m_formato.DescricaoCodigo(QStringLiteral("#LOTE_HEADER"), codigo).trimmed();
    // A B batch writes an A record followed by a B record for each instruction.
    const QStringList partes = segmento == QLatin1String("B") ? QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                                              : QStringList{segmento};
    bool primeira = true;
    int n = 0;
    for (const TEnvio& e : envios) {
        ++n;
        // n counts every instruction of the pass, so the progress moves through all batches alike.
        if (e.detalhe != detalhe || e.segmento != segmento)
            continue;
        // Positions the instruction, which the fillers read; an instruction no longer loaded is
        // skipped.
        if (!qCPagInstrPagto->Locate(QStringLiteral("PK_CPAGINSTRPAGTO"), e.instrucao))
            continue;
        const qint64 titulo = qCPagInstrPagto->FieldByName(QStringLiteral("FK_CPAG"))->AsLargeInt();
        if (!LocalizaTitulo(titulo)) {
            // Paid or changed since it was chosen: it stays chosen, unsent.
            AddLog(QStringLiteral("Título %1 não está mais disponível para pagamento; sua instrução não foi "
                                  "enviada e continua escolhida.")
                       .arg(titulo));
            continue;
        }
        // Only instructions whose movement type is in @MOVTO_INCLUSAO add to the batch and file
        // totals.
        const bool inclusao = m_formato.CodigoNaRegra(QStringLiteral("@MOVTO_INCLUSAO"),
                                                      TextoInstrucao("TIPOMOVIMENTO"));
        // FEBRABAN 240 (Layout Padrão de Arquivos, versão 10.11): the batch
        // trailer's "Somatória dos Valores" adds the amounts paid ("Valor do
        // Pagamento"), i.e. the title's value less its discount.
        const TKxDecimal valor = DecimalTitulo("TITULO_VALOR") - DecimalTitulo("TITULO_DESCONTO");
        for (const QString& parte : partes) {
            ++m_titulosLote;
            // A B record never adds a value, so a B-batch instruction counts once, on its A.
            const bool soma = parte != QLatin1String("B") && inclusao;
            if (soma)
                m_totalLote = m_totalLote + valor;
            // The header goes out only before the first detail actually written, so a batch with
            // nothing to write has neither header nor trailer; it is filled from that first
            // instruction.
            if (primeira) {
                primeira = false;
                ++m_lote;
                ++m_regArquivo;
                PreencheDetalhe(QStringLiteral("1") + h, segmento);
                Grava(QStringLiteral("1") + h);
            }
            Progresso = int(double(n) / double(envios.size()) * 100.0);
            if (OnProgresso)
                OnProgresso(this);
            ++m_regArquivo;
            // A B record counts in the batch and in the file but not as a title.
            if (parte != QLatin1String("B"))
                ++m_titulos;
            ++m_seqLote;
            if (soma)
                m_total = m_total + valor;
            DecodificaCodBarras();
            const QString nome = detalhe + parte;
            if (TKxColFormatList* r = Reg(nome))
                r->ResetConstantes();
            PreencheDetalhe(nome, parte);
            Grava(nome);
            // In a J batch with two titles, each J and its J-52 both count, so m_titulosLote ends
            // at 4 and the trailer reports 6.
            if (nome == QLatin1String("3J")) {
                // J-52 is a detail record of its own: the next number of the
                // batch, counted in the batch's and the file's records.
                ++m_titulosLote;
                ++m_seqLote;
                ++m_regArquivo;
                PreencheDetalhe(QStringLiteral("3J52"), QStringLiteral("J52"));
                Grava(QStringLiteral("3J52"));
            }
        }
        // Recorded once, after all the instruction's records are written.
        m_enviadas << e.instrucao;
    }
    if (m_titulosLote > 0) {
        ++m_regArquivo;
        PreencheDetalhe(QStringLiteral("5") + h, segmento);
        Grava(QStringLiteral("5") + h);
    }
}

void TdmPagForEnv::MarcaEnviada()
{
    // One pass over the instructions: a look-up per key would read them all each time.
    const QSet<qint64> enviadas(m_enviadas.cbegin(), m_enviadas.cend());
    for (qCPagInstrPagto->First(); !qCPagInstrPagto->Eof(); qCPagInstrPagto->Next()) {
        if (!enviadas.contains(qCPagInstrPagto->FieldByName(QStringLiteral("PK_CPAGINSTRPAGTO"))->AsLargeInt()))
            continue;
        qCPagInstrPagto->Edit();
        // "2" marks an instruction as sent; the return reading accepts only "2" or "3".
        qCPagInstrPagto->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("2"));
        qCPagInstrPagto->Post();
    }
}

void TdmPagForEnv::GravaRetaguarda()
{
    // The titles written take the paying account; a title its own checks
    // refuse keeps the account it had.
    if (ContaBaixa > 0) {
        const QSet<qint64> enviadas(m_enviadas.cbegin(), m_enviadas.cend());
        QList<qint64> titulos;
        for (qCPagInstrPagto->First(); !qCPagInstrPagto->Eof(); qCPagInstrPagto->Next())
            if (enviadas.contains(qCPagInstrPagto->FieldByName(QStringLiteral("PK_CPAGINSTRPAGTO"))->AsLargeInt()))
                titulos << qCPagInstrPagto->FieldByName(QStringLiteral("FK_CPAG"))->AsLargeInt();
        // Only the titles on another account are loaded and saved; their
        // accounts are read in blocks, in this transaction.
        QList<qint64> mudam;
        // Keys are sent in blocks of 1000, each forming a single IN list; a title with no account
        // reads as 0 and so is moved.
        for (int i = 0; i < titulos.size(); i += 1000) {
            const QList<qint64> bloco = titulos.mid(i, 1000);
            const auto linhas = kxsql::Select(
                m_conexao, QStringLiteral("SELECT PK_CPAG FROM FINCPAG WHERE COALESCE(FK_CONTACORRENTE, 0) <> :C AND ") +
                               CondicaoIn(QStringLiteral("PK_CPAG"), bloco),
                {{QStringLiteral("C"), ContaBaixa}});
            for (const kxsql::TRow& l : linhas)
                mudam << kxsql::Key(l[0]);
        }
        for (const qint64 chave : std::as_const(mudam)) {
            auto titulo = TEntidadeCustom::Create<TfinCPag>();
            if (!titulo->Load(chave))
                continue;
            TKxDataSet* ds = titulo->DataSet();
            titulo->Edit();
            ds->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsLargeInt(ContaBaixa);
            // A title its own checks refuse is cancelled, leaving it as it was.
            if (titulo->Save())
                titulo->Commit();
            else
                ds->Cancel();
        }
    }
    MarcaEnviada();
    // The situation marks are written in the caller's transaction, together with the file's
    // Commit.
    qCPagInstrPagto->ApplyChanges(false);
}

// ---------------------------------------------------------------- return file

QString TdmPagForEnv::DescricaoProcesso(const QString& processo)
{
    static const QHash<QString, QString> textos = {
        {QStringLiteral("@CONFIRMACAO"), QStringLiteral("Confirmação")},
        {QStringLiteral("@CANCELAMENTO"), QString()},
        {QStringLiteral("@ALERTA"), QStringLiteral("Alerta")},
        {QStringLiteral("@AGENDADO"), QStringLiteral("Agendamento")},
        {QStringLiteral("@NAO_PAGO"), QStringLiteral("Impossíbilidade de Pagamento")},
        {QStringLiteral("@NAO_PERMITIDO"), QStringLiteral("Inválido")},
        {QStringLiteral("@PAGAMENTO"), QStringLiteral("Pagamento Efetuado")},
    };
    // A blank process gives "Registro Inconsistente"; an unknown one, and @CANCELAMENTO, give
    // empty text.
    if (processo.trimmed().isEmpty())
        return QStringLiteral("Registro Inconsistente");
    return textos.value(processo);
}

void TdmPagForEnv::LeRetorno()
{
    if (Perfil == 0)
        throw EKxError(QStringLiteral("-Selecione o perfil de pagamento eletrônico!"));
    // The return layout replaces whatever layout was loaded.
    Carrega(QStringLiteral("retorno"), m_layoutRetorno);
    // All results of an earlier reading are discarded, including its refusals.
    m_log.clear();
    m_titulosLidos.clear();
    m_retorno.clear();
    m_recusas.clear();
    m_recusasLeitura = 0;
    m_flag500 = false;
    qTitulosRetorno->Close();
    qCPagInstrPagto->Close();
    // The instructions are located by title during processing, so no filter may hide any.
    qCPagInstrPagto->SetFiltered(false);
    const bool febraban = BancoPadraoFebraban(m_nroBanco);
    // A refused header ends the reading; the titles read so far are still looked up.
    colunasretorno::LeRegistros(
        m_formato, Progresso,
        [this] {
            if (OnProgresso)
                OnProgresso(this);
        },
        [this, febraban] {
            // FEBRABAN banks and 500-character files name a record by its line code alone; other
            // files add the batch segment.
            return febraban || m_flag500 ? m_formato.LeRegistro(QStringLiteral("#ARQ_CODE_LINE"))
                                         : m_formato.LeRegistro(QStringLiteral("#ARQ_CODE_LINE"),
                                                                QStringLiteral("#LOTE_SEGMENTO"));
        },
        [this](const QString& registro) { return VerificaCabecalho(registro); },
        [this, febraban](const QString& registro) {
            // A J-52 is never taken as a title; it only completes the slip read before it.
            if (EhJ52(registro))
                return false;
            if (febraban)
                return registro == QLatin1String("A") || registro == QLatin1String("B")
                       || registro == QLatin1String("J");
            if (m_flag500)
                return registro == QLatin1String("1");
            // In the other files, every record whose name starts with '3' is a title.
            return registro.startsWith(u'3');
        },
        [this](const QString& registro) { LeTitulo(registro); });
    // Marks where the reading's refusals end, so ProcessaRetorno can drop its own from an earlier
    // run.
    m_recusasLeitura = m_recusas.size();
    for (const colunasretorno::TRecusa& recusa : std::as_const(m_recusas))
        AddLog(colunasretorno::LinhaLog(recusa));
    // With no title read, both queries stay closed and ProcessaRetorno finds no instruction.
    if (m_titulosLidos.isEmpty())
        return;
    // Removes the trailing comma LeTitulo left after the last key.
    m_titulosLidos.chop(1);
    const QList<qint64> chaves = Chaves(m_titulosLidos);
    // Titles and instructions are fetched by key alone, with no date, bank or company condition.
    qTitulosRetorno->SetCommandText(QStringLiteral("SELECT * FROM VIEW_TITULOSPAGFORGERAL WHERE ")
                                    + CondicaoIn(QStringLiteral("PK_CPAG"), chaves));
    qTitulosRetorno->Open();
    qCPagInstrPagto->SetCommandText(QStringLiteral("SELECT * FROM FINCPAGINSTRPAGTO WHERE ")
                                    + CondicaoIn(QStringLiteral("FK_CPAG"), chaves)
                                    + QStringLiteral(" ORDER BY PK_CPAGINSTRPAGTO"));
    qCPagInstrPagto->Open();
}

bool TdmPagForEnv::EhJ52(const QString& registro) const
{
    // A J-52 is a segment J whose positions 18-19 say "52" (FEBRABAN 240,
    // "Identificação Registro Opcional"); there a J carries its bar code. It
    // completes the slip read before it and is no payment of its own.
    if (registro != QLatin1String("J") && registro != QLatin1String("3J"))
        return false;
    TKxColFormatList* r = Reg(registro);
    const QString coluna = QStringLiteral("#LOTE_REGISTRO_OPCIONAL");
    return r && r->IndexOfCol(coluna) >= 0 && Texto(r, coluna).trimmed() == QLatin1String("52");
}

QString TdmPagForEnv::NumeroTitulo(qint64 chave)
{
    // Empty text when the return titles are closed or the key is not among them.
    if (!qTitulosRetorno->Active() || !qTitulosRetorno->Locate(QStringLiteral("PK_CPAG"), chave))
        return QString();
    return qTitulosRetorno->FieldByName(QStringLiteral("TITULO_NUMERO"))->AsString();
}

bool TdmPagForEnv::VerificaCabecalho(const QString& registro)
{
    const auto falha = [this] {
        AddLog(QString());
        // The log lines carry rich-text control words; falha always returns false, which ends the
        // reading.
        AddLog(QStringLiteral(" \\cfRED \\b \\qc - ARQUIVO NÃO SERÁ PROCESSADO -\\b0 "));
        return false;
    };
    // Only for the other banks: a last line of 500 characters sets the 500 mode; for FEBRABAN
    // banks the flag stays false.
    if (!BancoPadraoFebraban(m_nroBanco))
        m_flag500 = m_formato.TamUltimaLinha == 500;
    TKxColFormatList* r = registro.isEmpty() ? nullptr : Reg(registro);
    if (!r) {
        AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Formato do Arquivo inválido para o layout informado no "
                              "Perfil  \\cfBLACK "));
        return falha();
    }
    AddLog(QStringLiteral("\\cfBLUE\\b Geração do Arquivo: \\b0 \\tab\\tab ")
           + Texto(r, QStringLiteral("#ARQ_GRAVACAO_DATA")) + QStringLiteral("  ")
           + Texto(r, QStringLiteral("#ARQ_GRAVACAO_HORA")));
    // The 500 mode checks the process type, which must have a description in the layout, and the
    // company's identification at the bank, which must match the profile's.
    if (m_flag500) {
        const QString tipo = Texto(r, QStringLiteral("#PROC_TIPO"));
        const QString descricao = m_formato.DescricaoCodigo(QStringLiteral("#PROC_TIPO"), tipo);
        AddLog(QStringLiteral("\\b Tipo de Processamento: \\b0 \\tab ") + tipo + QStringLiteral(" - ") + descricao);
        const QString empresa = Texto(r, QStringLiteral("#EMPRESA_COD_IDENT_NO_BANCO"));
        AddLog(QStringLiteral("\\b Identificação da Empresa: \\b0 \\tab ") + empresa);
        if (descricao.isEmpty()) {
            AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Tipo de processamento inválido \\b (%1)\\b0 ou não "
                                  "definido no layout de retorno \\i0 \\cfBLACK ")
                       .arg(tipo));
            return falha();
        }
        const QString doPerfil = Definicao(QStringLiteral("#EMPRESA_COD_IDENT_NO_BANCO"));
        if (doPerfil.trimmed() != empresa.trimmed()) {
            AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Identificação da Empresa informado no Perfil "
                                  "\\b(%1)\\b0  é diferente do informado no arquivo \\i0 \\cfBLACK ")
                       .arg(doPerfil));
            return falha();
        }
        return true;
    }
    const QString inscricao = Texto(r, QStringLiteral("#EMPRESA_INSCRICAO"));
    AddLog(QStringLiteral("\\b Incrição da Empresa: \\b0 \\tab ") + inscricao);
    AddLog(QStringLiteral("\\b Agência Bancária: \\b0 \\tab ") + Texto(r, QStringLiteral("#EMPRESA_AGENCIA_NRO")));
    AddLog(QStringLiteral("\\b Conta Corrente: \\b0 \\tab ") + Texto(r, QStringLiteral("#EMPRESA_CONTA_NRO"))
           + QStringLiteral("-") + Texto(r, QStringLiteral("#EMPRESA_CONTA_DIG")));
    // The profile keeps the registration as typed, masked or not; the file
    // carries its digits.
    const QString doPerfil = Definicao(QStringLiteral("#EMPRESA_INSCRICAO"));
    // Both sides are compared digits only: "12.345.678/0001-99" in the profile matches
    // "12345678000199" in the file.
    if (SemMascara(doPerfil) != SemMascara(inscricao)) {
        AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Inscrição da Empresa informado no Perfil \\b(%1)\\b0  é "
                              "diferente da informado no arquivo \\i0 \\cfBLACK ")
                   .arg(doPerfil));
        return falha();
    }
    return true;
}

void TdmPagForEnv::LeTitulo(const QString& registro)
{
    TKxColFormatList* r = Reg(registro);
    if (!r)
        return;
    // The reading counts the lines: this record's number in the file.
    const int linha = Progresso;
    // A "B" segment completes the "A" read just before it.
    const bool complemento = BancoPadraoFebraban(m_nroBanco) && registro != QLatin1String("A")
                             && registro != QLatin1String("J");
    if (complemento) {
        // A complement with no title read before it is ignored.
        if (m_retorno.isEmpty())
            return;
    } else {
        TTituloRetorno novo;
        bool ok = false;
        // An identifier that is not a number is kept as 0.
        const qint64 chave = Texto(r, QStringLiteral("#TITULO_IDENTIFICADOR")).trimmed().toLongLong(&ok);
        novo.pk_cpag = ok ? chave : 0;
        novo.Linha = linha;
        m_retorno.append(novo);
    }
    // The new title, or for a complement the title it completes.
    TTituloRetorno& t = m_retorno.last();
    // A value, key or date the program cannot read refuses the title: nothing
    // is guessed in its place.
    const QString recusa = colunasretorno::CampoRecusado(
        r, {"#TITULO_IDENTIFICADOR", "#TITULO_VALOR", "#TITULO_DESCONTO", "#TITULO_VALOR_ACRESCIMO", "#TITULO_VALOR_PAGTO"},
        {"#TITULO_PAGTO_DT_EFETIVACAO"});
    // Only a title's first refusal is kept; a complement's refusal falls on the title it
    // completes.
    if (!recusa.isEmpty() && t.Recusa.isEmpty()) {
        t.Recusa = recusa;
        Recusa(linha, t.pk_cpag, recusa);
    }
    // A complement changes only the values its layout carries.
    const auto valor = [&](const char* macro, TKxDecimal& campo) {
        const QString nome = QString::fromLatin1(macro);
        if (!complemento || r->IndexOfCol(nome) >= 0)
            campo = Dinheiro(r, nome);
    };
    valor("#TITULO_VALOR", t.TITULO_VALOR);
    valor("#TITULO_DESCONTO", t.TITULO_DESCONTO);
    valor("#TITULO_VALOR_ACRESCIMO", t.TITULO_VALOR_ACRESCIMO);
    // A complement changes only the values; it adds no key to the list.
    if (complemento)
        return;
    t.TITULO_SITUACAO_AGENDAMENTO = Texto(r, QStringLiteral("#TITULO_SITUACAO_AGENDAMENTO")).trimmed().toInt();
    t.TITULO_MOVTO_TIPO = Texto(r, QStringLiteral("#TITULO_MOVTO_TIPO")).trimmed().toInt();
    t.TITULO_MOVTO_CODIGO = Texto(r, QStringLiteral("#TITULO_MOVTO_CODIGO")).trimmed().toInt();
    t.TITULO_VALOR_PAGTO = Dinheiro(r, QStringLiteral("#TITULO_VALOR_PAGTO"));
    t.TITULO_PAGTO_DT_EFETIVACAO = Data(r, QStringLiteral("#TITULO_PAGTO_DT_EFETIVACAO"));
    // Every rule is tried; when several include the record, the last of this list wins.
    for (const char* regra : {"@CONFIRMACAO", "@CANCELAMENTO", "@ALERTA", "@AGENDADO", "@NAO_PAGO",
                              "@NAO_PERMITIDO", "@PAGAMENTO"})
        if (m_formato.RegistroNaRegra(QString::fromLatin1(regra), registro))
            t.Processo = QString::fromLatin1(regra);
    // Up to five occurrences, each "Nº Ocorrência: " with its description and a CR LF.
    for (int i = 1; i <= 5; ++i) {
        const QString macro = QStringLiteral("#OCORRENCIA%1").arg(i);
        const QString codigo = Texto(r, macro).trimmed();
        if (codigo.isEmpty())
            continue;
        t.Ocorrencia += QStringLiteral("%1º Ocorrência: ").arg(i) + m_formato.DescricaoCodigo(macro, codigo)
                        + QStringLiteral("\r\n");
    }
    // Every title adds its key, 0 included when the identifier could not be read.
    m_titulosLidos += QString::number(t.pk_cpag) + QLatin1Char(',');
}

// The caller has positioned qCPagInstrPagto on the title's instruction; `nova` receives the new
// situation only when it changes.
QString TdmPagForEnv::AtualizaInstrucao(const TTituloRetorno& t, QString* nova)
{
    nova->clear();
    const QString situacao = TextoInstrucao("SITUACAO").trimmed();
    // Only sent ("2") and confirmed ("3") instructions are processed.
    if (situacao != QLatin1String("2") && situacao != QLatin1String("3")) {
        AddLog(QStringLiteral("Situação de Instrução de Pagamento inválida para processamento (Instrução: %1, ID: "
                              "%2)!")
                   .arg(situacao + QLatin1Char(' '), QString::number(t.pk_cpag)));
        return QStringLiteral("Instrução inválida");
    }
    const bool febraban = BancoPadraoFebraban(m_nroBanco);
    const bool enviada = situacao == QLatin1String("2");
    const QString& p = t.Processo;
    QString rotulo;
    QString destino = situacao;
    int* contador = nullptr;
    // Sent and confirmed goes to "3", sent and refused to "4". A payment or non-payment moves a
    // confirmed instruction to "5" or "6", and a sent one only for FEBRABAN banks; any other case
    // keeps the situation with an empty label.
    if (enviada && p == QLatin1String("@CONFIRMACAO")) {
        destino = QStringLiteral("3");
        rotulo = QStringLiteral("Confirmado");
        contador = &m_confirmados;
    } else if (enviada && p == QLatin1String("@NAO_PERMITIDO")) {
        destino = QStringLiteral("4");
        rotulo = QStringLiteral("Recusado");
        contador = &m_recusados;
    } else if (p == QLatin1String("@PAGAMENTO") && (!enviada || febraban)) {
        destino = QStringLiteral("5");
        rotulo = enviada ? QStringLiteral("Enviado e Pago") : QStringLiteral("Confirmado e Pago");
        contador = &m_pagos;
    } else if (p == QLatin1String("@NAO_PAGO") && (!enviada || febraban)) {
        destino = QStringLiteral("6");
        rotulo = enviada ? QStringLiteral("Enviado e Não Pago") : QStringLiteral("Confirmado e Não Pago");
        contador = &m_naoPagos;
    }
    // A payment the program will not write off leaves the instruction as it
    // was, so that the bank's word is not taken as done.
    if (destino == QLatin1String("5")) {
        const QString critica = CriticaPagamento(t);
        if (!critica.isEmpty()) {
            Recusa(t.Linha, t.pk_cpag, critica);
            return kRecusado;
        }
    }
    if (contador)
        ++*contador;
    qCPagInstrPagto->Edit();
    // The confirmation date is stamped only on the move to "3".
    if (destino == QLatin1String("3") && destino != situacao)
        qCPagInstrPagto->FieldByName(QStringLiteral("DTCONFIRMACAO"))->SetAsDate(m_conexao->DATE());
    if (destino == QLatin1String("5")) {
        // A payment without an effective date clears DTPAGAMENTO.
        if (t.TITULO_PAGTO_DT_EFETIVACAO.isValid())
            qCPagInstrPagto->FieldByName(QStringLiteral("DTPAGAMENTO"))->SetAsDate(t.TITULO_PAGTO_DT_EFETIVACAO);
        else
            qCPagInstrPagto->FieldByName(QStringLiteral("DTPAGAMENTO"))->Clear();
    }
    qCPagInstrPagto->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(destino);
    QString ocorrencia = t.Ocorrencia;
    // A non-empty occurrence text gets the file's path and the reading time; an empty one blanks
    // the stored occurrence.
    if (!ocorrencia.isEmpty())
        ocorrencia += QStringLiteral("\r\nArquivo: ") + QDir::toNativeSeparators(m_formato.CaminhoArquivo())
                      + QStringLiteral("\r\nLeitura do arquivo em ") + kxsql::AgoraTexto(m_conexao);
    qCPagInstrPagto->FieldByName(QStringLiteral("OCORRENCIA"))->SetAsString(ocorrencia);
    qCPagInstrPagto->Post();
    // The title moves only when the instruction did.
    if (destino != situacao)
        *nova = destino;
    return rotulo;
}

TKxDecimal TdmPagForEnv::BaixaTitulo(const TTituloRetorno& t, const QString& situacao, TFinDocLote& lote,
                                     TKxDecimal& totalLote)
{
    // Runs only when the instruction changed situation; the title moves with it.
    auto titulo = TEntidadeCustom::Create<TfinCPag>();
    if (!titulo->Load(t.pk_cpag)) {
        AddLog(QStringLiteral("Registro não localizado, baixa não foi possível! (%1)").arg(t.pk_cpag));
        return TKxDecimal(0, 2);
    }
    TKxDataSet* dt = titulo->DataSet();
    int nova = 0;
    QString texto;
    TKxDecimal pago(0, 2);
    // Confirmed gives situation 5, refused or not paid gives 6, each with its history prefix.
    if (situacao == QLatin1String("3")) {
        nova = 5;
        texto = kConfirmado;
    } else if (situacao == QLatin1String("4") || situacao == QLatin1String("6")) {
        nova = 6;
        texto = kRejeitado;
    } else if (situacao == QLatin1String("5")) {
        const qint64 conta = dt->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsLargeInt();
        const QDate data = t.TITULO_PAGTO_DT_EFETIVACAO;
        TValoresBaixaCPag valores;
        // The bank's payment is the title's part it covers, less the discount
        // it was granted, plus what it charged on top: the write-off's net
        // value, and so the batch's debit, is what the bank paid.
        valores.ValorDocto = ValorCoberto(t);
        valores.Data = data;
        // The document fields and the conta/ContaDoTitulo choice below fill TValoresBaixaCPag for
        // the write-off.
        valores.TipoDoc = 130;
        // "PAGFOR " with the payment date as ddMMyyyy, the same number the batch's check document
        // takes.
        valores.NumDocto = QStringLiteral("PAGFOR ") + data.toString(QStringLiteral("ddMMyyyy"));
        valores.Desconto = t.TITULO_DESCONTO;
        valores.OutrosAcrescimos = t.TITULO_VALOR_ACRESCIMO;
        if (!t.TITULO_VALOR_ACRESCIMO.IsZero())
            valores.DescricaoAcrescimos = QStringLiteral("PAGFOR");
        // Without an account on the title, the write-off is told not to use the title's account.
        if (conta > 0)
            valores.ContaCorrente = conta;
        else
            valores.ContaDoTitulo = false;
        // The batch moves the account once, by its document.
        valores.GeraMovimento = false;
        try {
            // A refused write-off becomes an error naming the title, which aborts the whole
            // processing before its Commit.
            TBaixaCPagHandle::Baixa(titulo.get(), valores);
        } catch (const EBaixaRecusada& e) {
            throw EKxError(QStringLiteral("-Inconsistência na baixa do título id:[%1]\r\n").arg(t.pk_cpag)
                           + e.Message());
        }
        // Against the balance before this payment: the posting gave the
        // title the write-off's kind.
        nova = dt->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() == 10 ? 10 : 9;
        texto = nova == 10 ? kPagoTotal : kPagoParcial;
        TfinCPagDocBaixa* baixa = titulo->DocBaixa();
        lote.AdicionaBaixa(baixa->DataSet()->FieldByName(QStringLiteral("PK_CPAGDOCBAIXA"))->AsLargeInt());
        // The first payment date read is kept for the batch document.
        if (!m_dataLote.isValid())
            m_dataLote = data;
        // Each write-off overwrites the batch's index and account, so the last title's values
        // stand.
        lote.Indice = dt->FieldByName(QStringLiteral("FK_INDICE"))->AsString().trimmed();
        lote.ContaCorrente = conta;
        // The batch adds each write-off's net value.
        totalLote = totalLote + baixa->ValorLiquido();
        // The summary shows the amount the bank reports paid.
        pago = t.TITULO_VALOR_PAGTO;
        // The posting set the title's situation already; the bank's word is
        // its occurrence.
        titulo->GravaOcorrencia(nova, texto + m_formato.NomeArquivo);
        return pago;
    }
    // Only confirmation and refusal reach here; any other situation leaves the title untouched.
    if (nova != 0) {
        titulo->AlteraSituacao(nova, texto + m_formato.NomeArquivo);
        if (dt->State() != dsBrowse)
            dt->Post();
        dt->ApplyChanges(false);
    }
    return pago;
}

QString TdmPagForEnv::CriticaPagamento(const TTituloRetorno& t)
{
    using colunasretorno::Centavos;
    using colunasretorno::Valor;
    auto titulo = TEntidadeCustom::Create<TfinCPag>();
    if (!titulo->Load(t.pk_cpag))
        return QStringLiteral("-Título %1 não encontrado: o pagamento não foi baixado.").arg(t.pk_cpag);
    const QString numero =
        titulo->DataSet()->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed();
    // Checks run in order: the title must load, the bank must pay more than zero, give a date, and
    // cover more than zero and no more than the open balance, all in cents.
    const TKxDecimal pago = Centavos(t.TITULO_VALOR_PAGTO);
    if (pago.Sign() <= 0)
        return QStringLiteral("-O banco informa pagamento de %1 para o título %2: nada a baixar.").arg(Valor(pago), numero);
    if (!t.TITULO_PAGTO_DT_EFETIVACAO.isValid())
        return QStringLiteral("-O banco não informa a data do pagamento do título %1: nada foi baixado.").arg(numero);
    const TKxDecimal coberto = Centavos(ValorCoberto(t));
    const TKxDecimal aberto = Centavos(titulo->SaldoAPagar());
    // An open balance of 100.00 refuses a covered 100.01 but accepts 100.00.
    if (coberto.Sign() <= 0 || coberto > aberto)
        return QStringLiteral("-O banco pagou %1 pelo título %2, que cobre %3 do saldo em aberto de %4; o título "
                              "não foi baixado: confira o pagamento.")
            .arg(Valor(pago), numero, Valor(coberto), Valor(aberto));
    return QString();
}

void TdmPagForEnv::Recusa(int linha, qint64 chave, const QString& motivo)
{
    m_recusas.append({linha, chave, motivo});
}

void TdmPagForEnv::ProcessaRetorno()
{
    m_log.clear();
    AddLog(QStringLiteral("\\cfRED\\ "));
    m_resumo.clear();
    m_pagos = m_confirmados = m_recusados = m_naoPagos = 0;
    m_lotePagamento = 0;
    m_dataLote = QDate();
    // The refusals of the reading stay; those of a processing are its own.
    m_recusas.resize(m_recusasLeitura);
    TFinDocLote lote(m_conexao);
    TKxDecimal totalLote(0, 2);
    {
        // Every instruction change, write-off and the batch document commit together, or not at
        // all.
        TKxTransacao tx(m_conexao);
        int n = 0;
        for (const TTituloRetorno& t : std::as_const(m_retorno)) {
            ++n;
            Progresso = int(double(n) / double(m_retorno.size()) * 100.0);
            if (OnProgresso)
                OnProgresso(this);
            TKxDecimal pago(0, 2);
            QString rotulo;
            // A title the reading refused is only listed; its instruction is never touched.
            if (!t.Recusa.isEmpty()) {
                rotulo = kRecusado;
            } else if (!qCPagInstrPagto->Active() || !qCPagInstrPagto->Locate(QStringLiteral("FK_CPAG"), t.pk_cpag)) {
                AddLog(QStringLiteral("Instrução de Pagamento para o Título não encontrada. Registro de retorno não "
                                      "será processado! (%1)")
                           .arg(t.pk_cpag));
                rotulo = QStringLiteral("Não processado");
            } else {
                QString nova;
                rotulo = AtualizaInstrucao(t, &nova);
                if (!nova.isEmpty())
                    pago = BaixaTitulo(t, nova, lote, totalLote);
            }
            TResumo resumo;
            resumo.TITULO_SITUACAO = rotulo;
            // Number and value come from the title query; a title missing there leaves them at
            // their defaults.
            if (qTitulosRetorno->Active() && qTitulosRetorno->Locate(QStringLiteral("PK_CPAG"), t.pk_cpag)) {
                resumo.TITULO_NUMERO = qTitulosRetorno->FieldByName(QStringLiteral("TITULO_NUMERO"))->AsString();
                TKxField* v = qTitulosRetorno->FieldByName(QStringLiteral("TITULO_VALOR"));
                resumo.TITULO_VALOR = v->IsNull() ? TKxDecimal(0, 2) : v->AsBCD();
            }
            resumo.TITULO_VALOR_PAGO = pago;
            m_resumo.append(resumo);
        }
        // All instruction changes of the loop are written at once.
        if (qCPagInstrPagto->Active())
            qCPagInstrPagto->ApplyChanges(false);
        // Only when something was written off: one check-style document carrying the sum of the
        // net values, dated on the first payment read.
        if (lote.QtdBaixas() > 0) {
            // The date of the first payment written off: a confirmation
            // before it may carry none.
            const QDate data = m_dataLote;
            lote.NumCheque = QStringLiteral("PAGFOR ") + data.toString(QStringLiteral("ddMMyyyy"));
            lote.ValorCheque = totalLote;
            lote.Favorecido = QStringLiteral("LOTE DE DOCUMENTOS");
            lote.DtEmissao = data;
            lote.DtPreDatado = QDate();
            lote.CliFor = 0;
            // The key of the batch document written is kept in m_lotePagamento; it stays 0 when
            // nothing was written off.
            m_lotePagamento = lote.GravaLote(0);
        }
        tx.Commit();
    }
    // The counts are logged only after the Commit.
    AddLog(QStringLiteral("\\cfBLUE\\b Qtd. de Titulos Pagos: \\b0 \\tab\\tab\\tab %1").arg(m_pagos));
    AddLog(QStringLiteral("\\b Qtd. de Conf. de Agendamento: \\b0 \\tab %1").arg(m_confirmados));
    AddLog(QStringLiteral("\\b Qtd. de Recusa de Títulos: \\b0 \\tab\\tab %1").arg(m_recusados));
    AddLog(QStringLiteral("\\b Qtd. de Títulos NÃO PAGOS: \\b0 \\tab\\tab %1").arg(m_naoPagos));
    if (!m_recusas.isEmpty()) {
        AddLog(QStringLiteral("\\b Qtd. de Linhas Recusadas: \\b0 \\tab\\tab %1").arg(m_recusas.size()));
        for (const colunasretorno::TRecusa& recusa : std::as_const(m_recusas))
            AddLog(colunasretorno::LinhaLog(recusa));
    }
}

// ---------------------------------------------------------------- approval limit

void TdmPagForEnv::VerificaAlcadaEnvio(TfinCPag& titulo)
{
    // The limit of the write-off when that kind is in use, else the one of the
    // supplier-payment file; as the remittance wizard shows them.
    const bool baixa = CheckAlcada()->TipoEmUso(1);
    TKxDataSet* ds = titulo.DataSet();
    const qint64 chave = ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    const QString numero = ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed();
    const TKxDecimal parcela = ds->FieldByName(QStringLiteral("VALORPARCELA"))->AsBCD();
    const TKxDecimal saldo = titulo.SaldoAPagar();
    // The larger of the installment and the open balance is checked: an installment of 500 with
    // 300 open is checked as 500.
    const TKxDecimal valor = parcela > saldo ? parcela : saldo;
    // A refusal throws, and the caller's transaction is abandoned before its Commit, so no title
    // of the selection is released.
    if (!CheckAlcada()->VerificaOuSolicita(baixa ? 1 : 3, baixa ? 20 : 22, chave, valor, numero,
                                           baixa ? QStringLiteral("actFinBaixaPag") : QStringLiteral("actFinPagForEnvio"),
                                           QString(), false))
        throw EKxError(QStringLiteral("-O título %1, de %2, está fora da sua alçada de pagamento e não pode ser "
                                      "liberado ao banco; nada foi gravado.")
                           .arg(numero, colunasretorno::Valor(valor)));
}
