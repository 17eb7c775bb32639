/*
 * Carries an authorisation request as an XML document and moves it between users as workflow
 * tasks, writing the matching request and grant rows. NovaSolicitacao and AdicionaDocumento build
 * the document; EnviaSolicitacao hands it to a registered screen, which calls Destinatarios and
 * EnviaParaDestinatarios; the receiver's screen loads it with CarregaParametros and calls
 * ConcedeAutorizacao, which writes the grant and sends the document back with its flags flipped.
 * Autorizado, Solicitado, DocumentosAutorizados and GetDestinatarios answer from the grant and
 * request tables, counting only grant items with STATUS '1'. Document lists pass between methods
 * as comma strings of keys with a parallel string of values.
 */
#include "checkautorizacao.h"

#include "checkalcada.h"
#include "tarefamanager.h"
#include "kxsql.h"

#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "kxconnection.h"
#include "kxexception.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>


// The screen callbacks shared by every instance; an unset one makes its method answer false.
TCheckAutorizacao::TTelas TCheckAutorizacao::Telas;

namespace {

// The node holding one child per document of the request.
const QString kAutDocs = QStringLiteral("DOCS");

QString AutNomeDoc(qint64 idDoc)
{
    // Naming each document's node after its key lets RemoveDocumento find it by name; document 42
    // lives under ID_DOC_42.
    return QStringLiteral("ID_DOC_") + QString::number(idDoc);
}

TKxDecimal AutDinheiro(const QVariant& value)
{
    // Null gives 0.0000, a decimal keeps its digits rescaled to four places, any other type goes
    // through a double.
    if (value.isNull())
        return TKxDecimal(0, 4);
    if (value.userType() == qMetaTypeId<TKxDecimal>())
        return value.value<TKxDecimal>().Rescaled(4);
    return TKxDecimal::FromDouble(value.toDouble(), 4);
}

// The entries of a comma list, trailing empty ones included, trimmed.
QStringList AutEntradas(const QString& lista)
{
    // "5, 7," gives "5", "7" and an empty last entry, so the positions of a key list and its value
    // list stay aligned.
    QStringList entradas = lista.split(QLatin1Char(','));
    for (QString& entrada : entradas)
        entrada = entrada.trimmed();
    return entradas;
}

// A key of a list: a whole number other than 0, else 0.
qint64 AutChave(const QString& entrada)
{
    bool ok = false;
    // Text that is not a whole number fails the conversion and gives 0, the same as "0", so
    // callers treat both as no key.
    const qint64 chave = entrada.toLongLong(&ok);
    return ok ? chave : 0;
}

// The value at a position of the value list read with a point as decimal
// separator (0 when unreadable); null past the list's end.
QVariant AutValorNaPosicao(const QStringList& valores, int i)
{
    // Example: "12.5" gives 12.5000, "12,5" fails the pattern and gives 0.0000, and an empty entry
    // or one past the end gives null, which the insert writes as a null value.
    if (i >= valores.size() || valores.at(i).isEmpty())
        return {};
    // Read as decimal text, not through a double, so that no digit of the
    // money is lost; only a point may separate the decimals here.
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    TKxDecimal valor(0, 4);
    if (numero.match(valores.at(i)).hasMatch() && TKxDecimal::TryParse(valores.at(i), &valor))
        valor = valor.Rescaled(4);
    else
        valor = TKxDecimal(0, 4);
    return QVariant::fromValue(valor);
}

// The keys of a list that are numbers other than 0, for an IN clause.
QString AutListaDeChaves(const QString& lista)
{
    QStringList chaves;
    // Only keys re-printed from numbers reach the SQL text: "5,x,0,7," gives "5,7".
    for (const QString& entrada : AutEntradas(lista))
        if (const qint64 chave = AutChave(entrada))
            chaves << QString::number(chave);
    // With no key, IN (NULL) keeps the statement valid and matches no row.
    return chaves.isEmpty() ? QStringLiteral("NULL") : chaves.join(QLatin1Char(','));
}

QString AutFormataValor(const TKxDecimal& valor)
{
    // Shown with Brazilian separators and two places: 1234.5 becomes "1.234,50".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.ToDouble(), 'f', 2);
}

// A money value written with a point, as the lists carry it.
QString AutValorTexto(const TKxDecimal& valor)
{
    return valor.ToString();
}

bool AutBooleano(TGRXMLProp* prop)
{
    // An absent property answers false.
    return prop && prop->GetTypedValue(QStringLiteral("Boolean")).toBool();
}

// A child's typed value, null when absent; `dono` is the document or one of its DOCS.
template <class TDono>
QVariant AutValor(TDono* dono, const QString& nome, const QString& tipo)
{
    TGRXMLProp* prop = dono->FindProp(nome);
    // A missing child gives a null QVariant, which converts to 0 or an empty string in the
    // getters.
    return prop ? prop->GetTypedValue(tipo) : QVariant();
}

// Whether a key list holds any key at all.
bool AutAlgumaChave(const QStringList& entradas)
{
    // Used to skip a whole write when the key list holds only empty or unreadable entries.
    for (const QString& entrada : entradas)
        if (AutChave(entrada) != 0)
            return true;
    return false;
}

} // namespace

TCheckAutorizacao::TCheckAutorizacao(TKxConnection* connection)
    : m_connection(connection),
      m_documento(std::make_unique<TGRXMLReader>())
{
    // Configured once here; Clear and SetXMLText later reuse the same reader for every request.
    m_documento->SetActive(true);
    m_documento->SetCreateOnSeek(true);
}

TKxConnection* TCheckAutorizacao::Connection() const
{
    // The QPointer turns nil when the given connection is destroyed, so calls then fall back to
    // the default connection.
    return m_connection ? m_connection.data() : GetDefaultConnection();
}

TCheckAutorizacao::~TCheckAutorizacao() = default;

qint64 TCheckAutorizacao::Logado() const
{
    // The requester and grantor recorded everywhere is the user of the program-wide access
    // checker.
    return CheckAcess()->IdCooperador();
}

qint64 TCheckAutorizacao::IdAtividadeDe(const QString& atividade) const
{
    // Trimmed and compared in upper case on both sides; with several matches the lowest key wins.
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(),
        QStringLiteral("SELECT PK_ATIVIDADE FROM WFATIVIDADE WHERE UPPER(TRIM(APELIDO)) = :APELIDO ORDER BY PK_ATIVIDADE"),
        {{QStringLiteral("APELIDO"), atividade.trimmed().toUpper()}});
    // -1 when nothing matches; callers that write reject any key at or below 0.
    return rows.isEmpty() ? -1 : kxsql::Key(rows[0][0]);
}

// --- the request document

void TCheckAutorizacao::NovaSolicitacao(const QString& atividade, int tipoDoc, const QString& comentarios,
                                        int tipoAlcada)
{
    // Everything of the previous request, documents included, goes first.
    m_documento->Clear();
    m_documento->ForceProp(QStringLiteral("SOLICITACAO_AUTORIZACAO"))->SetTypedValue(QStringLiteral("Boolean"), true);
    m_documento->ForceProp(QStringLiteral("AUTORIZACAO_RETORNO"))->SetTypedValue(QStringLiteral("Boolean"), false);
    m_documento->ForceProp(QStringLiteral("ATIVIDADE"))->SetTypedValue(QStringLiteral("String"), atividade);
    m_documento->ForceProp(QStringLiteral("TIPO_DOC"))->SetTypedValue(QStringLiteral("Integer"), tipoDoc);
    m_documento->ForceProp(QStringLiteral("ID_SOLICITANTE"))->SetTypedValue(QStringLiteral("Integer"), Logado());
    m_documento->ForceProp(QStringLiteral("TIPO_SOLICITANTE"))->SetTypedValue(QStringLiteral("Integer"), 0);
    m_documento->ForceProp(QStringLiteral("COMENTARIOS"))->SetTypedValue(QStringLiteral("String"), comentarios);
    m_documento->ForceProp(QStringLiteral("TIPO_ALCADA"))->SetTypedValue(QStringLiteral("Integer"), tipoAlcada);
    // Created empty so that Documentos and RemoveDocumento find the list even before any document
    // is added.
    m_documento->ForceProp(kAutDocs);
}

void TCheckAutorizacao::AdicionaDocumento(qint64 idDoc, const QString& numDoc, const TKxDecimal& valor,
                                          const QString& infoDoc)
{
    // The document's node is found by its key, so adding the same key twice writes into the one
    // node.
    TGRXMLProp* doc = m_documento->ForceProp(kAutDocs + QLatin1Char('.') + AutNomeDoc(idDoc));
    const auto filho = [doc](const QString& nome) { return doc->SeekPath(nome, true); };
    filho(QStringLiteral("ID_DOC"))->SetTypedValue(QStringLiteral("Integer"), idDoc);
    // Stored as a double, so Documentos reads back the value that a double can hold, rescaled to
    // four places.
    filho(QStringLiteral("VALOR_DOC"))->SetTypedValue(QStringLiteral("Float"), valor.ToDouble());
    filho(QStringLiteral("NUM_DOC"))->SetTypedValue(QStringLiteral("String"), numDoc);
    filho(QStringLiteral("INFO_DOC"))->SetTypedValue(QStringLiteral("String"), infoDoc);
    // Written as a String, read as a Boolean.
    TGRXMLProp* confirma = filho(QStringLiteral("CONFIRMA"));
    confirma->SetValueType(QStringLiteral("String"));
    confirma->SetValueText(QStringLiteral("True"));
}

void TCheckAutorizacao::RemoveDocumento(qint64 idDoc)
{
    // No DOCS node, or no node named after this key, leaves the document unchanged.
    TGRXMLProp* docs = m_documento->FindProp(kAutDocs);
    if (!docs)
        return;
    const int indice = docs->Children()->IndexOfName(AutNomeDoc(idDoc));
    // A list's Remove hands the property back without freeing it: the
    // document is its only holder, so the entry and its subtree go here.
    if (indice >= 0)
        delete docs->Children()->GetItem(indice);
}

void TCheckAutorizacao::CarregaParametros(const QString& xml)
{
    // The loaded text replaces the whole document, as built by a sender or kept as a snapshot.
    m_documento->Clear();
    m_documento->SetXMLText(xml);
}

QVector<TCheckAutorizacao::TDocumento> TCheckAutorizacao::Documentos() const
{
    // Built afresh on each call, so callers may change the document while walking the returned
    // copy.
    QVector<TDocumento> documentos;
    TGRXMLProp* docs = m_documento->FindProp(kAutDocs);
    if (!docs)
        return documentos;
    for (int i = 0; i < docs->Children()->Count(); ++i) {
        TGRXMLProp* doc = docs->Children()->GetItem(i);
        if (!doc)
            continue;
        TDocumento documento;
        documento.IdDoc = AutValor(doc, QStringLiteral("ID_DOC"), QStringLiteral("Integer")).toLongLong();
        documento.Valor =
            TKxDecimal::FromDouble(AutValor(doc, QStringLiteral("VALOR_DOC"), QStringLiteral("Float")).toDouble(), 4);
        documento.NumDoc = AutValor(doc, QStringLiteral("NUM_DOC"), QStringLiteral("String")).toString();
        documento.InfoDoc = AutValor(doc, QStringLiteral("INFO_DOC"), QStringLiteral("String")).toString();
        documento.Confirma = AutBooleano(doc->FindProp(QStringLiteral("CONFIRMA")));
        documentos.append(documento);
    }
    return documentos;
}

bool TCheckAutorizacao::EhSolicitacao() const
{
    // Set by NovaSolicitacao; EnviaTarefaConcessao clears it and sets the return flag, so a
    // receiving screen can tell a request from a returned grant.
    return AutBooleano(m_documento->FindProp(QStringLiteral("SOLICITACAO_AUTORIZACAO")));
}

bool TCheckAutorizacao::EhRetorno() const
{
    return AutBooleano(m_documento->FindProp(QStringLiteral("AUTORIZACAO_RETORNO")));
}

QString TCheckAutorizacao::Atividade() const
{
    return AutValor(m_documento.get(), QStringLiteral("ATIVIDADE"), QStringLiteral("String")).toString();
}

int TCheckAutorizacao::TipoDoc() const
{
    return AutValor(m_documento.get(), QStringLiteral("TIPO_DOC"), QStringLiteral("Integer")).toInt();
}

int TCheckAutorizacao::TipoAlcada() const
{
    return AutValor(m_documento.get(), QStringLiteral("TIPO_ALCADA"), QStringLiteral("Integer")).toInt();
}

qint64 TCheckAutorizacao::IdSolicitante() const
{
    return AutValor(m_documento.get(), QStringLiteral("ID_SOLICITANTE"), QStringLiteral("Integer")).toLongLong();
}

qint64 TCheckAutorizacao::IdAutorizador() const
{
    // Present only after ConcedeAutorizacao; before that it reads as 0.
    return AutValor(m_documento.get(), QStringLiteral("ID_AUTORIZADOR"), QStringLiteral("Integer")).toLongLong();
}

QString TCheckAutorizacao::Comentarios() const
{
    return AutValor(m_documento.get(), QStringLiteral("COMENTARIOS"), QStringLiteral("String")).toString();
}

void TCheckAutorizacao::SetComentarios(const QString& comentarios)
{
    // Creates the node when a loaded document lacks it.
    m_documento->ForceProp(QStringLiteral("COMENTARIOS"))->SetTypedValue(QStringLiteral("String"), comentarios);
}

// --- screens

bool TCheckAutorizacao::EnviaSolicitacao()
{
    // The screen gets this instance and works on its document through the public steps below.
    return Telas.Solicitacao ? Telas.Solicitacao(*this) : false;
}

bool TCheckAutorizacao::Autorizar()
{
    return Telas.Autorizacao ? Telas.Autorizacao(*this) : false;
}

bool TCheckAutorizacao::Retorno(QAction* action)
{
    return Telas.Retorno ? Telas.Retorno(*this, action) : false;
}

// --- steps the screens call

void TCheckAutorizacao::Destinatarios(TListaNomeChave& lista)
{
    // An empty answer also means that no user's level covers the documents' range.
    lista.clear();
    const QVector<TDocumento> documentos = Documentos();
    // The largest value with four places, so the first document always replaces it; with no
    // documents the range stays from this value down to 0.
    TKxDecimal menor(99999999999999999LL, 4); // 9.999.999.999.999,9999
    TKxDecimal maior(0, 4);
    // For documents of 100 and 250 the range asked of the levels is 100 to 250.
    for (const TDocumento& doc : documentos) {
        if (doc.Valor < menor)
            menor = doc.Valor;
        if (maior < doc.Valor)
            maior = doc.Valor;
    }
    QList<qint64> filtro;
    bool filtrado = false;
    // Kind 0 means the request carries no level check and every user of the activity is a
    // candidate.
    if (const int tipoAlcada = TipoAlcada()) {
        TListaNomeChave naAlcada;
        // False means the kind is in use and nobody qualifies; true with an empty list means the
        // kind is not in use, so no filter applies.
        if (!CheckAlcada()->ColaboradoresNaAlcada(naAlcada, tipoAlcada, menor, maior))
            return; // nobody's level covers the range
        if (!naAlcada.isEmpty()) {
            filtrado = true;
            for (const TNomeChave& item : naAlcada)
                filtro.append(item.Key);
        }
    }
    TListaNomeChave candidatos;
    CheckAcess()->ListaCooperadoresAtividade(IdAtividadeDe(Atividade()), candidatos, 0, filtro);
    const qint64 eu = Logado();
    QSet<qint64> vistos;
    for (const TNomeChave& item : candidatos) {
        // The requester, repeated users and, under a filter, users outside the level list are
        // dropped.
        if (item.Key == eu || vistos.contains(item.Key) || (filtrado && !filtro.contains(item.Key)))
            continue;
        vistos.insert(item.Key);
        lista.append(item);
    }
}

int TCheckAutorizacao::EnviaParaDestinatarios(const QList<qint64>& usuarios, const QString& comentarios)
{
    // Written into the document first, so each task's parameters carry the comments.
    SetComentarios(comentarios);
    const qint64 eu = Logado();
    int enviadas = 0;
    for (qint64 usuario : usuarios) {
        // Skipped rather than sent, because EnviaTarefaSolicitacao refuses the requester as
        // destination.
        if (usuario == eu)
            continue;
        EnviaTarefaSolicitacao(TTarefaManager::DestinatarioCooperador, usuario, comentarios);
        ++enviadas;
    }
    // The count of tasks written; repeated users in the list each get their own task.
    return enviadas;
}

void TCheckAutorizacao::ConcedeAutorizacao(const QList<qint64>& mantidos, const QString& comentarios)
{
    const QString atividade = Atividade();
    QVector<TDocumento> concedidos;
    // Documents without a key, or not ticked, cannot be granted.
    for (const TDocumento& doc : Documentos())
        if (doc.IdDoc != 0 && mantidos.contains(doc.IdDoc))
            concedidos.append(doc);
    if (concedidos.isEmpty())
        throw EKxError(QStringLiteral("-Nenhum documento foi selecionado para autorização!"));
    TCheckAcess* acesso = CheckAcess();
    // TemAcesso also makes that activity's rights current in the access checker.
    if (!acesso->TemAcesso(atividade))
        throw EKxError(QStringLiteral("-Você não tem acesso à atividade %1. A autorização não pode ser concedida.")
                           .arg(atividade));
    // Every ticked document must fit the grantor's own level before anything is written.
    if (const int tipoAlcada = TipoAlcada()) {
        TCheckAlcada* alcada = CheckAlcada();
        for (const TDocumento& doc : concedidos)
            if (!alcada->ValorNaAlcada(tipoAlcada, doc.Valor))
                throw EKxError(QStringLiteral("-O valor %1 do documento %2 está fora da sua Alçada. "
                                              "A autorização não pode ser concedida.")
                                   .arg(AutFormataValor(doc.Valor), doc.NumDoc));
    }

    // A failed write must leave the request as it came, so that a retry
    // with other ticks still finds every document.
    const QString original = m_documento->GetXMLText();
    try {
        // The grantor is recorded in the document that goes back to the requester.
        m_documento->ForceProp(QStringLiteral("ID_AUTORIZADOR"))->SetTypedValue(QStringLiteral("Integer"), Logado());
        QString chaves;
        QString valores;
        // Iterates over a copy, so removing unticked documents from the document inside the loop
        // is allowed; the returned grant then lists only what was granted.
        for (const TDocumento& doc : Documentos()) {
            if (doc.IdDoc != 0 && mantidos.contains(doc.IdDoc)) {
                // Trailing commas leave an empty last entry, which the writes skip.
                chaves += QString::number(doc.IdDoc) + QLatin1Char(',');
                valores += AutValorTexto(doc.Valor) + QLatin1Char(',');
            } else {
                RemoveDocumento(doc.IdDoc);
            }
        }
        const qint64 solicitante = IdSolicitante();
        // The grant and its notice stand or fall together.
        kxsql::Grava(Connection(), [&] {
            // No cells; the requester is the one user destination, and GravaAutorizacao adds the
            // grantor as well.
            GravaAutorizacao(QString(), QString::number(solicitante), chaves, atividade, TipoDoc(), valores);
            EnviaTarefaConcessao(TTarefaManager::DestinatarioCooperador, solicitante, comentarios);
        });
    } catch (...) {
        // Restores the snapshot taken before ID_AUTORIZADOR and the removals, then passes the
        // error on.
        CarregaParametros(original);
        throw;
    }
}

// --- writes

void TCheckAutorizacao::GravaAutorizacao(const QString& celulas, const QString& usuarios, const QString& documentos,
                                         const QString& atividade, int tipoDoc, const QString& valores)
{
    // Checked before the key list, so an unknown activity is reported even when no document would
    // be written.
    const qint64 idAtividade = IdAtividadeDe(atividade);
    if (idAtividade <= 0)
        throw EKxError(QStringLiteral("-Atividade %1, não foi encontrada! (TCheckAutorizacao)").arg(atividade));
    const QStringList docs = AutEntradas(documentos);
    const QStringList vals = AutEntradas(valores);
    // Nothing is written when no entry is a key.
    if (!AutAlgumaChave(docs))
        return;

    kxsql::Grava(Connection(), [&] {
        // One header per call; its items and destinations below all hang on this key.
        const qint64 idAutorizacao = Connection()->NextID(QStringLiteral("WFAUTORIZACAO"), true);
        kxsql::Exec(Connection(),
             QStringLiteral("INSERT INTO WFAUTORIZACAO (PK_AUTORIZACAO, FK_ATIVIDADE, FK_TIPODOC, FK_COOPERADOR, "
                            "DTAUTORIZACAO) VALUES (:PK, :ATIVIDADE, :TIPODOC, :COOPERADOR, CURRENT_TIMESTAMP)"),
             {{QStringLiteral("PK"), idAutorizacao},
              {QStringLiteral("ATIVIDADE"), idAtividade},
              {QStringLiteral("TIPODOC"), tipoDoc},
              {QStringLiteral("COOPERADOR"), Logado()}});
        for (int i = 0; i < docs.size(); ++i) {
            // Position i of the key list pairs with position i of the value list, so skipped
            // entries keep the two aligned.
            const qint64 idDoc = AutChave(docs.at(i));
            if (idDoc == 0)
                continue;
            kxsql::Exec(Connection(),
                 QStringLiteral("INSERT INTO WFAUTORIZACAOITEM (PK_AUTORIZACAOITEM, FK_AUTORIZACAO, ID_DOC, STATUS, "
                                "VALOR_AUTORIZADO) VALUES (:PK, :AUTORIZACAO, :DOC, '1', :VALOR)"),
                 {{QStringLiteral("PK"), Connection()->NextID(QStringLiteral("WFAUTORIZACAOITEM"), true)},
                  {QStringLiteral("AUTORIZACAO"), idAutorizacao},
                  {QStringLiteral("DOC"), idDoc},
                  {QStringLiteral("VALOR"), AutValorNaPosicao(vals, i)}});
        }
        // Destination type 1 is a cell and 0 a user, the same codes the grant queries test.
        const auto destino = [&](int tipo, qint64 id) {
            kxsql::Exec(Connection(),
                 QStringLiteral("INSERT INTO WFAUTORIZACAODEST (PK_AUTORIZACAODEST, FK_AUTORIZACAO, DESTINATARIO, "
                                "ID_DESTINATARIO) VALUES (:PK, :AUTORIZACAO, :TIPO, :ID)"),
                 {{QStringLiteral("PK"), Connection()->NextID(QStringLiteral("WFAUTORIZACAODEST"), true)},
                  {QStringLiteral("AUTORIZACAO"), idAutorizacao},
                  {QStringLiteral("TIPO"), tipo},
                  {QStringLiteral("ID"), id}});
        };
        for (const QString& entrada : AutEntradas(celulas))
            if (const qint64 celula = AutChave(entrada))
                destino(1, celula);
        // The grantor is always a user destination of the grant, before the given users; a user
        // given here too gets a second row.
        destino(0, Logado());
        for (const QString& entrada : AutEntradas(usuarios))
            if (const qint64 usuario = AutChave(entrada))
                destino(0, usuario);
    });
}

void TCheckAutorizacao::GravaSolicitacao(int destinatario, qint64 idDestinatario, const QString& documentos,
                                         const QString& valores, qint64 idAtividade, int tipoDoc)
{
    // Same comma format and position pairing as in GravaAutorizacao.
    const QStringList docs = AutEntradas(documentos);
    const QStringList vals = AutEntradas(valores);
    if (!AutAlgumaChave(docs))
        return;
    kxsql::Grava(Connection(), [&] {
        // One request header per destination; destinatario and idDestinatario say who was asked.
        const qint64 idSolicitacao = Connection()->NextID(QStringLiteral("WFSOLICITACAO"), true);
        kxsql::Exec(Connection(),
             QStringLiteral("INSERT INTO WFSOLICITACAO (PK_SOLICITACAO, FK_ATIVIDADE, FK_TIPODOC, FK_COOPERADOR, "
                            "DTSOLICITACAO, DESTINATARIO, ID_DESTINATARIO) "
                            "VALUES (:PK, :ATIVIDADE, :TIPODOC, :COOPERADOR, CURRENT_TIMESTAMP, :TIPO, :ID)"),
             {{QStringLiteral("PK"), idSolicitacao},
              {QStringLiteral("ATIVIDADE"), idAtividade},
              {QStringLiteral("TIPODOC"), tipoDoc},
              {QStringLiteral("COOPERADOR"), Logado()},
              {QStringLiteral("TIPO"), destinatario},
              {QStringLiteral("ID"), idDestinatario}});
        for (int i = 0; i < docs.size(); ++i) {
            const qint64 idDoc = AutChave(docs.at(i));
            if (idDoc == 0)
                continue;
            kxsql::Exec(Connection(),
                 QStringLiteral("INSERT INTO WFSOLICITACAOITEM (PK_SOLICITACAOITEM, FK_SOLICITACAO, ID_DOC, "
                                "VALOR_SOLICITADO) VALUES (:PK, :SOLICITACAO, :DOC, :VALOR)"),
                 {{QStringLiteral("PK"), Connection()->NextID(QStringLiteral("WFSOLICITACAOITEM"), true)},
                  {QStringLiteral("SOLICITACAO"), idSolicitacao},
                  {QStringLiteral("DOC"), idDoc},
                  {QStringLiteral("VALOR"), AutValorNaPosicao(vals, i)}});
        }
    });
}

void TCheckAutorizacao::PreparaTarefa(const QString& titulo, int destinatario, qint64 idDestinatario,
                                      const QString& comentarios)
{
    const QString atividade = Atividade();
    const qint64 idAtividade = IdAtividadeDe(atividade);
    // Thrown before the shared task writer is touched.
    if (idAtividade <= 0)
        throw EKxError(QStringLiteral("-Atividade %1 Não encontrada!").arg(atividade));
    // The task writer is shared program-wide, so every field this task relies on is set here.
    TTarefaManager* tarefa = TarefaManager();
    tarefa->IdAtividade = idAtividade;
    tarefa->IdCooperadorPost = Logado();
    tarefa->Prioridade = 1;
    // Expected date is the server's current date and time.
    tarefa->DtPrevista = Connection()->DATETIME();
    tarefa->Limite = 0;
    tarefa->Comentarios = comentarios;
    tarefa->Titulo = titulo;
    tarefa->Destinatario = destinatario;
    tarefa->IdDestinatario = idDestinatario;
    // What an earlier task left in the shared writer is not ours: the
    // documents travel in the parameters.
    tarefa->TipoTarefa = tarefa->CategoriaTarefa = tarefa->CliFor = tarefa->Contato = 0;
    tarefa->Visibilidade = 0;
    tarefa->Processo = tarefa->FkDoc = tarefa->IdDoc = 0;
    tarefa->EtapaProcesso = tarefa->TipoDoc = 0;
    tarefa->Action.clear();
}

void TCheckAutorizacao::EnviaTarefaSolicitacao(int destinatario, qint64 idDestinatario, const QString& comentarios)
{
    // Only a user destination equal to the requester is refused; a cell is accepted even if the
    // requester belongs to it.
    if (destinatario == TTarefaManager::DestinatarioCooperador && idDestinatario == Logado())
        throw EKxError(QStringLiteral("-Não é possível solicitar autorização a si mesmo!"));
    PreparaTarefa(QStringLiteral("Solicitação de Autorização"), destinatario, idDestinatario, comentarios);
    TTarefaManager* tarefa = TarefaManager();
    QString texto = m_documento->GetXMLText();
    // Compacts the XML for the task's parameters: line breaks go, then each pair of spaces goes,
    // so an indent of four vanishes and one of three leaves a single space.
    texto.remove(QStringLiteral("\r\n"));
    texto.remove(QLatin1Char('\n'));
    texto = texto.trimmed();
    texto.replace(QStringLiteral("  "), QString());
    tarefa->Parametros = texto;

    QString chaves;
    QString valores;
    // All documents are listed, those without a key included; GravaSolicitacao skips their 0
    // entries.
    for (const TDocumento& doc : Documentos()) {
        chaves += QString::number(doc.IdDoc) + QLatin1Char(',');
        valores += AutValorTexto(doc.Valor) + QLatin1Char(',');
    }
    // The task and its request rows stand or fall together.
    kxsql::Grava(Connection(), [&] {
        tarefa->GravaTarefa();
        GravaSolicitacao(destinatario, idDestinatario, chaves, valores, tarefa->IdAtividade, TipoDoc());
    });
}

void TCheckAutorizacao::EnviaTarefaConcessao(int destinatario, qint64 idDestinatario, const QString& comentarios)
{
    PreparaTarefa(QStringLiteral("Concessão de Autorização"), destinatario, idDestinatario, comentarios);
    // The flags flip so the requester's screen opens the document as a returned grant.
    m_documento->ForceProp(QStringLiteral("SOLICITACAO_AUTORIZACAO"))->SetTypedValue(QStringLiteral("Boolean"), false);
    m_documento->ForceProp(QStringLiteral("AUTORIZACAO_RETORNO"))->SetTypedValue(QStringLiteral("Boolean"), true);
    TTarefaManager* tarefa = TarefaManager();
    // Sent uncompacted; this call writes its task without a transaction of its own, and
    // ConcedeAutorizacao wraps it together with the grant.
    tarefa->Parametros = m_documento->GetXMLText();
    tarefa->GravaTarefa();
}

void TCheckAutorizacao::BaixaAutorizacoes(const QString& documentos, const QString& atividade, int tipoDoc)
{
    // Its own transaction, committed here or rolled back on an EKxError that is then passed on.
    kxsql::TTransacaoPropria tx(Connection());
    try {
        // Setting STATUS to '0' withdraws the grants of these documents without deleting them:
        // every question below counts only items with STATUS '1'.
        kxsql::Exec(Connection(),
             QStringLiteral("UPDATE WFAUTORIZACAOITEM SET STATUS = '0' WHERE ID_DOC IN (%1) AND FK_AUTORIZACAO IN "
                            "(SELECT A.PK_AUTORIZACAO FROM WFAUTORIZACAO A "
                            "JOIN WFATIVIDADE T ON T.PK_ATIVIDADE = A.FK_ATIVIDADE "
                            "WHERE UPPER(T.APELIDO) = :ATIVIDADE AND A.FK_TIPODOC = :TIPODOC)")
                 .arg(AutListaDeChaves(documentos)),
             {{QStringLiteral("ATIVIDADE"), atividade.trimmed().toUpper()}, {QStringLiteral("TIPODOC"), tipoDoc}});
        tx.Commit();
    } catch (const EKxError& e) {
        tx.Rollback();
        throw;
    }
}

void TCheckAutorizacao::ExcluiAutorizacoes(qint64 idDoc, int tipoDoc)
{
    const QVariantMap params{{QStringLiteral("DOC"), idDoc}, {QStringLiteral("TIPODOC"), tipoDoc}};
    // A grant or request containing the document goes whole, with every other document it covers.
    kxsql::Exec(Connection(),
         QStringLiteral("DELETE FROM WFAUTORIZACAO A WHERE A.FK_TIPODOC = :TIPODOC AND EXISTS "
                        "(SELECT 1 FROM WFAUTORIZACAOITEM I WHERE I.FK_AUTORIZACAO = A.PK_AUTORIZACAO AND I.ID_DOC = :DOC)"),
         params);
    kxsql::Exec(Connection(),
         QStringLiteral("DELETE FROM WFSOLICITACAO S WHERE S.FK_TIPODOC = :TIPODOC AND EXISTS "
                        "(SELECT 1 FROM WFSOLICITACAOITEM I WHERE I.FK_SOLICITACAO = S.PK_SOLICITACAO AND I.ID_DOC = :DOC)"),
         params);
}

// --- questions

namespace {

// Grants of the document made to the user directly (destination 0) or to a cell he belongs to
// (destination 1), ordered by value so the last row holds the largest value.
const QString kAutConcedidas = QStringLiteral(
    "SELECT A.PK_AUTORIZACAO, I.VALOR_AUTORIZADO FROM WFAUTORIZACAO A "
    "JOIN WFAUTORIZACAOITEM I ON I.FK_AUTORIZACAO = A.PK_AUTORIZACAO "
    "JOIN WFATIVIDADE T ON T.PK_ATIVIDADE = A.FK_ATIVIDADE "
    "JOIN WFAUTORIZACAODEST D ON D.FK_AUTORIZACAO = A.PK_AUTORIZACAO "
    "WHERE I.ID_DOC = :DOC AND I.STATUS = '1' AND A.FK_TIPODOC = :TIPODOC AND UPPER(T.APELIDO) = :ATIVIDADE "
    "AND D.DESTINATARIO = 0 AND D.ID_DESTINATARIO = :USUARIO "
    "UNION "
    "SELECT A.PK_AUTORIZACAO, I.VALOR_AUTORIZADO FROM WFAUTORIZACAO A "
    "JOIN WFAUTORIZACAOITEM I ON I.FK_AUTORIZACAO = A.PK_AUTORIZACAO "
    "JOIN WFATIVIDADE T ON T.PK_ATIVIDADE = A.FK_ATIVIDADE "
    "JOIN WFAUTORIZACAODEST D ON D.FK_AUTORIZACAO = A.PK_AUTORIZACAO "
    "WHERE I.ID_DOC = :DOC AND I.STATUS = '1' AND A.FK_TIPODOC = :TIPODOC AND UPPER(T.APELIDO) = :ATIVIDADE "
    "AND D.DESTINATARIO = 1 AND EXISTS (SELECT 1 FROM WFCELULACOOPERADOR CC "
    "WHERE CC.FK_CELULA = D.ID_DESTINATARIO AND CC.FK_COOPERADOR = :USUARIO) "
    "ORDER BY 2");

// Requests the user sent for the document, ordered by value so the last row holds the largest
// value.
const QString kAutSolicitadas = QStringLiteral(
    "SELECT DISTINCT S.PK_SOLICITACAO, I.VALOR_SOLICITADO FROM WFSOLICITACAO S "
    "JOIN WFSOLICITACAOITEM I ON I.FK_SOLICITACAO = S.PK_SOLICITACAO "
    "JOIN WFATIVIDADE T ON T.PK_ATIVIDADE = S.FK_ATIVIDADE "
    "WHERE S.FK_COOPERADOR = :USUARIO AND I.ID_DOC = :DOC AND S.FK_TIPODOC = :TIPODOC "
    "AND UPPER(T.APELIDO) = :ATIVIDADE ORDER BY 2");

} // namespace

bool TCheckAutorizacao::Autorizado(qint64 idDoc, int tipoDoc, const QString& atividade, double valor)
{
    const QVariantMap params{{QStringLiteral("DOC"), idDoc},
                             {QStringLiteral("TIPODOC"), tipoDoc},
                             {QStringLiteral("ATIVIDADE"), atividade.trimmed().toUpper()},
                             {QStringLiteral("USUARIO"), Logado()}};
    const QVector<kxsql::TRow> concedidas = kxsql::Select(Connection(), kAutConcedidas, params);
    const QVector<kxsql::TRow> solicitadas = kxsql::Select(Connection(), kAutSolicitadas, params);
    // With a value, the largest granted value must reach it: a grant of 500 covers 400 but not
    // 600.
    if (!concedidas.isEmpty() && valor != 0)
        return !(AutDinheiro(concedidas.constLast()[1]) < TKxDecimal::FromDouble(valor, 4));
    // Every request the user sent needs its own grant.
    return !solicitadas.isEmpty() && concedidas.size() == solicitadas.size();
}

bool TCheckAutorizacao::Solicitado(qint64 idDoc, int tipoDoc, const QString& atividade, const TKxDecimal& valor)
{
    const QVector<kxsql::TRow> solicitadas = kxsql::Select(Connection(), kAutSolicitadas,
                                             {{QStringLiteral("DOC"), idDoc},
                                              {QStringLiteral("TIPODOC"), tipoDoc},
                                              {QStringLiteral("ATIVIDADE"), atividade.trimmed().toUpper()},
                                              {QStringLiteral("USUARIO"), Logado()}});
    if (solicitadas.isEmpty())
        return false;
    // A value of 0 asks only whether any request was sent.
    if (valor == TKxDecimal(0, 4))
        return true;
    // Otherwise the largest requested value must reach the given one.
    return !(AutDinheiro(solicitadas.constLast()[1]) < valor);
}

void TCheckAutorizacao::DocumentosAutorizados(QList<qint64>& lista, int tipoDoc, const QString& atividade)
{
    lista.clear();
    // Each document with an active grant to the user or any of his cells, once, in key order.
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(),
        QStringLiteral("SELECT DISTINCT I.ID_DOC FROM WFAUTORIZACAO A "
                       "JOIN WFAUTORIZACAOITEM I ON I.FK_AUTORIZACAO = A.PK_AUTORIZACAO "
                       "JOIN WFATIVIDADE T ON T.PK_ATIVIDADE = A.FK_ATIVIDADE "
                       "JOIN WFAUTORIZACAODEST D ON D.FK_AUTORIZACAO = A.PK_AUTORIZACAO "
                       "WHERE I.STATUS = '1' AND A.FK_TIPODOC = :TIPODOC AND UPPER(T.APELIDO) = :ATIVIDADE "
                       "AND ((D.DESTINATARIO = 0 AND D.ID_DESTINATARIO = :USUARIO) OR (D.DESTINATARIO = 1 AND EXISTS "
                       "(SELECT 1 FROM WFCELULACOOPERADOR CC WHERE CC.FK_CELULA = D.ID_DESTINATARIO "
                       "AND CC.FK_COOPERADOR = :USUARIO))) ORDER BY I.ID_DOC"),
        {{QStringLiteral("TIPODOC"), tipoDoc},
         {QStringLiteral("ATIVIDADE"), atividade.trimmed().toUpper()},
         {QStringLiteral("USUARIO"), Logado()}});
    for (const kxsql::TRow& row : rows)
        lista.append(kxsql::Key(row[0]));
}

void TCheckAutorizacao::GetDestinatarios(TListaNomeChave& usuarios, TListaNomeChave& celulas, const QString& atividade,
                                         int tipoDoc, const QString& documentos)
{
    usuarios.clear();
    celulas.clear();
    // Every destination of an active grant for any of the documents, distinct, ordered by kind
    // then name.
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(),
        QStringLiteral("SELECT DISTINCT D.DESTINATARIO, D.ID_DESTINATARIO, "
                       "CASE WHEN D.DESTINATARIO = 1 THEN (SELECT E.NOME FROM WFCELULA E WHERE E.PK_CELULA = D.ID_DESTINATARIO) "
                       "ELSE (SELECT C.NOME FROM WFCOOPERADOR C WHERE C.PK_COOPERADOR = D.ID_DESTINATARIO) END "
                       "FROM WFAUTORIZACAO A "
                       "JOIN WFAUTORIZACAOITEM I ON I.FK_AUTORIZACAO = A.PK_AUTORIZACAO "
                       "JOIN WFATIVIDADE T ON T.PK_ATIVIDADE = A.FK_ATIVIDADE "
                       "JOIN WFAUTORIZACAODEST D ON D.FK_AUTORIZACAO = A.PK_AUTORIZACAO "
                       "WHERE I.STATUS = '1' AND A.FK_TIPODOC = :TIPODOC AND UPPER(T.APELIDO) = :ATIVIDADE "
                       "AND I.ID_DOC IN (%1) ORDER BY 1, 3")
            .arg(AutListaDeChaves(documentos)),
        {{QStringLiteral("TIPODOC"), tipoDoc}, {QStringLiteral("ATIVIDADE"), atividade.trimmed().toUpper()}});
    for (const kxsql::TRow& row : rows)
        (kxsql::Key(row[0]) == 1 ? celulas : usuarios).append({kxsql::Text(row[2]), kxsql::Key(row[1])});
}

namespace {
std::unique_ptr<TCheckAutorizacao> g_checkAutorizacao;
}

TCheckAutorizacao* CheckAutorizacao()
{
    // Created lazily on the default connection; after FreeCheckAutorizacao the next call builds a
    // new one with an empty document.
    if (!g_checkAutorizacao)
        g_checkAutorizacao = std::make_unique<TCheckAutorizacao>();
    return g_checkAutorizacao.get();
}

void FreeCheckAutorizacao()
{
    g_checkAutorizacao.reset();
}
