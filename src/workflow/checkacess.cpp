/*
 * Loads a cooperator's activity rights from the workflow tables and answers access questions from
 * them. It also keeps the activity tree for building menus, lists cooperators and cells for
 * pickers, and logs activity use and presence. Carrega must run first: it fills the rights, loads
 * the activity tree once per instance, and sets the active flag that most queries demand through
 * ExigeAtivo. TemAcesso and TemAcessoId select the parameter tree of the matched cells, which
 * GetDireitos then reads, so the rights string answers for the activity checked last. One shared
 * instance is reached through CheckAcess and destroyed by FreeCheckAcess.
 */
#include "checkacess.h"

#include "kxsql.h"

#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxconnection.h"
#include "kxexception.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace checkacess {

// The program's own SQL, ":NAME" parameters bound from a map.
using kxsql::TRow;
using kxsql::Select;
using kxsql::Exec;
using kxsql::Text;
using kxsql::Key;

// Clears the reader first, so a blank parameter text leaves an empty tree rather than the previous
// one.
void LoadXml(TGRXMLReader* reader, const QString& text)
{
    reader->Clear();
    if (!text.trimmed().isEmpty())
        reader->SetXMLText(text);
}

// True only when the property exists and its value is exactly "Sim"; a missing property counts as
// not granted.
bool Sim(TGRXMLReader* reader, const QString& path)
{
    TGRXMLProp* prop = reader->FindProp(path);
    return prop && prop->Value() == QLatin1String("Sim");
}

// Paths of the insert, alter and delete rights, in the order GetDireitos writes its first three
// characters.
const QString kInclusao = QStringLiteral("Definicoes.Inclusao");
const QString kAlteracao = QStringLiteral("Definicoes.Alteracao");
const QString kExclusao = QStringLiteral("Definicoes.Exclusao");

// Keeps the first name seen for a key and drops later rows with the same key, so the list follows
// the order of first appearance.
void AddUnique(TListaNomeChave& lista, QSet<qint64>& seen, const QString& nome, qint64 key)
{
    if (seen.contains(key))
        return;
    seen.insert(key);
    lista.append({nome, key});
}

// Joins the keys as "1, 2, 3" for an IN list. An empty list gives an empty string, so callers add
// the clause only when keys exist.
QString KeyList(const QList<qint64>& keys)
{
    QStringList parts;
    for (qint64 key : keys)
        parts << QString::number(key);  // integers only reach the text
    return parts.join(QStringLiteral(", "));
}

} // namespace checkacess

using namespace checkacess;

// Two readers: one holds the combined rights of the activity checked last, the other is reused for
// each activity's menu parameters.
TCheckAcess::TCheckAcess(TKxConnection* connection)
    : m_connection(connection)
    , m_parametrosAtuais(std::make_unique<TGRXMLReader>())
    , m_parametrosMenu(std::make_unique<TGRXMLReader>())
{
    for (TGRXMLReader* reader : {m_parametrosAtuais.get(), m_parametrosMenu.get()}) {
        reader->SetCreateOnSeek(true);
        reader->SetActive(true);
    }
}

TCheckAcess::~TCheckAcess() = default;

// Uses the given connection or, when none was given, the default one looked up on each call.
// Raises when neither exists.
TKxConnection* TCheckAcess::Connection() const
{
    TKxConnection* connection = m_connection ? m_connection : TKxConnection::GetDefault();
    if (!connection)
        throw EKxError(QStringLiteral("-Conexão com o DB não informada! (%1)").arg(ClassName()));
    return connection;
}

// Guards the queries that read the loaded rights: Carrega must have run on this instance.
void TCheckAcess::ExigeAtivo() const
{
    if (!m_ativo)
        throw EKxError(QStringLiteral("-TCheckAcess não está Ativo!"));
}

// Replaces the rights with those of the given cooperator. The activity tree is read only the first
// time, so later calls for other cooperators reuse it.
void TCheckAcess::Carrega(qint64 idCooperador, bool acessoTotal, bool somenteLeitura)
{
    TKxConnection* connection = Connection();
    m_idCooperador = idCooperador;
    // One row per cell and activity the cooperator belongs to, skipping activities of status 3.
    // Ordering by activity, then cell, puts each activity's rows together with its lowest cell
    // first, which Seleciona takes as its base tree.
    const QVector<TRow> rows = Select(connection,
        QStringLiteral("SELECT CA.FK_ATIVIDADE, CA.PARAMETROS, A.APELIDO, C.STATUS, A.HELP "
                       "FROM WFCELULAATIVIDADE CA "
                       "JOIN WFCELULACOOPERADOR CC ON CC.FK_CELULA = CA.FK_CELULA "
                       "JOIN WFATIVIDADE A ON A.PK_ATIVIDADE = CA.FK_ATIVIDADE "
                       "JOIN WFCOOPERADOR C ON C.PK_COOPERADOR = CC.FK_COOPERADOR "
                       "WHERE COALESCE(A.STATUS, '') <> '3' AND CC.FK_COOPERADOR = :COOPERADOR "
                       "ORDER BY CA.FK_ATIVIDADE, CA.FK_CELULA"),
        {{QStringLiteral("COOPERADOR"), idCooperador}});
    m_direitos.clear();
    m_direitos.reserve(rows.size());
    for (const TRow& row : rows)
        m_direitos.append({Key(row[0]), Text(row[1]), Text(row[2]), Text(row[3]), Text(row[4])});
    m_ativo = true;
    m_acessoTotal = acessoTotal;
    m_somenteLeitura = somenteLeitura;
    if (!m_atividadesCarregadas)
        CarregaAtividades();
    // Records the login in the presence table for the cooperator just loaded.
    AtualizaPresenca();
}

void TCheckAcess::CarregaAtividades()
{
    // Every activity not of status 3, ordered by parent, then ORDEM; a null ORDEM is kept as 0.
    const QVector<TRow> rows = Select(Connection(),
        QStringLiteral("SELECT PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, PARAMETROS, ORDEM, PADRAO "
                       "FROM WFATIVIDADE WHERE COALESCE(STATUS, '') <> '3' "
                       "ORDER BY FK_ATIVIDADE, ORDEM"));
    m_atividades.clear();
    m_atividades.reserve(rows.size());
    for (const TRow& row : rows)
        m_atividades.append({Key(row[0]), Key(row[1]), Text(row[2]), Text(row[3]), Text(row[4]), Text(row[5]),
                             row[6].isNull() ? 0 : row[6].toInt(), Text(row[7])});
    m_atividadesCarregadas = true;
}

// Needs at least one row index, since it takes the first as its base; both callers pass only
// non-empty lists. Example: cell A grants insert and cell B grants delete, so A's tree gets
// Exclusao forced to "Sim" and GetDireitos answers "1011".
void TCheckAcess::Seleciona(const QVector<int>& rows)
{
    // The first cell's tree, with each right granted when any of the cells grants it.
    LoadXml(m_parametrosAtuais.get(), m_direitos.at(rows.first()).Parametros);
    bool direitos[3] = {false, false, false};
    const QString paths[3] = {kInclusao, kAlteracao, kExclusao};
    // A scratch reader for each cell's tree, so the base tree in m_parametrosAtuais is not
    // overwritten while the rights are combined.
    TGRXMLReader other;
    other.SetActive(true);
    for (int row : rows) {
        LoadXml(&other, m_direitos.at(row).Parametros);
        for (int i = 0; i < 3; ++i)
            direitos[i] = direitos[i] || Sim(&other, paths[i]);
    }
    for (int i = 0; i < 3; ++i) {
        // Only a right the base tree lacks is forced, so the rest of the first cell's tree stays
        // as it was.
        if (direitos[i] && !Sim(m_parametrosAtuais.get(), paths[i])) {
            TGRXMLProp* prop = m_parametrosAtuais->ForceProp(paths[i]);
            prop->SetValue(QStringLiteral("Sim"));
        }
    }
}

// Matches the code, trimmed and case-insensitively, against every loaded right. With full access
// the answer is true even for an activity the cooperator holds in no cell, and the current tree is
// then emptied.
bool TCheckAcess::TemAcesso(const QString& apelido)
{
    ExigeAtivo();
    const QString name = apelido.trimmed();
    QVector<int> rows;
    for (int i = 0; i < m_direitos.size(); ++i)
        if (m_direitos[i].Apelido.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            rows.append(i);
    if (!rows.isEmpty())
        Seleciona(rows);
    else if (m_acessoTotal)
        m_parametrosAtuais->Clear();
    return m_acessoTotal || !rows.isEmpty();
}

// Works like TemAcesso but by activity key. Key 0 is refused before any lookup, even under full
// access.
bool TCheckAcess::TemAcessoId(qint64 idAtividade)
{
    ExigeAtivo();
    if (idAtividade == 0)
        return false;
    QVector<int> rows;
    for (int i = 0; i < m_direitos.size(); ++i)
        if (m_direitos[i].IdAtividade == idAtividade)
            rows.append(i);
    if (!rows.isEmpty())
        Seleciona(rows);
    else if (m_acessoTotal)
        m_parametrosAtuais->Clear();
    return m_acessoTotal || !rows.isEmpty();
}

// Raises with the activity's name. For an unknown code that name is the not-found text
// GetAtividade builds.
void TCheckAcess::ExigeAcesso(const QString& apelido)
{
    if (TemAcesso(apelido))
        return;
    TActivityReg reg;
    GetAtividadePorApelido(apelido, reg);
    throw EKxError(QStringLiteral("-Acesso Negado à atividade: ") + reg.Nome);
}

// Answers four characters: insert, alter, delete, then a fourth that is always 1 here. Read-only
// is tested before full access, so a read-only user with full access gets "0000".
QString TCheckAcess::GetDireitos() const
{
    if (m_somenteLeitura)
        return QStringLiteral("0000");
    if (m_acessoTotal)
        return QStringLiteral("1111");
    QString direitos;
    for (const QString& path : {kInclusao, kAlteracao, kExclusao})
        direitos += Sim(m_parametrosAtuais.get(), path) ? QLatin1Char('1') : QLatin1Char('0');
    return direitos + QLatin1Char('1');
}

// Returns the help of the first right whose code equals the given one exactly, with no trimming or
// case folding; empty when none matches.
QString TCheckAcess::GetHelp(const QString& apelido) const
{
    ExigeAtivo();
    for (const TDireito& direito : m_direitos)
        if (direito.Apelido == apelido)
            return direito.Help;
    return {};
}

// Searches the whole activity tree, not only the granted rights, and returns -1 when no activity
// has the code.
qint64 TCheckAcess::GetIdAtividade(const QString& apelido) const
{
    ExigeAtivo();
    const QString name = apelido.trimmed();
    for (const TAtividade& atividade : m_atividades)
        if (atividade.Apelido.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return atividade.Key;
    return -1;
}

// With full access the whole tree is searched; otherwise only the activities the cooperator holds,
// so an ungranted activity gives an empty code.
QString TCheckAcess::GetApelido(qint64 idAtividade) const
{
    ExigeAtivo();
    if (m_acessoTotal) {
        const TAtividade* atividade = AtividadePorKey(idAtividade);
        return atividade ? atividade->Apelido : QString();
    }
    for (const TDireito& direito : m_direitos)
        if (direito.IdAtividade == idAtividade)
            return direito.Apelido;
    return {};
}

// Linear search; the pointer stays valid only until the activity list is reloaded.
const TCheckAcess::TAtividade* TCheckAcess::AtividadePorKey(qint64 key) const
{
    for (const TAtividade& atividade : m_atividades)
        if (atividade.Key == key)
            return &atividade;
    return nullptr;
}

// Reads the activity's own parameters into the menu reader to learn ShowMenu. The code is trimmed
// and upper-cased, and Grupo is true only for "1".
void TCheckAcess::FillReg(const TAtividade& atividade, TActivityReg& reg)
{
    LoadXml(m_parametrosMenu.get(), atividade.Parametros);
    reg.Key = atividade.Key;
    reg.Nome = atividade.Nome;
    reg.Apelido = atividade.Apelido.trimmed().toUpper();
    reg.Grupo = atividade.Grupo == QLatin1String("1");
    reg.ShowMenu = Sim(m_parametrosMenu.get(), QStringLiteral("Definicoes.ShowMenu"));
}

// An unknown key yields Key -1 and a name saying the key was not found, instead of raising.
void TCheckAcess::GetAtividade(qint64 idAtividade, TActivityReg& reg)
{
    ExigeAtivo();
    if (const TAtividade* atividade = AtividadePorKey(idAtividade)) {
        FillReg(*atividade, reg);
        return;
    }
    reg = TActivityReg();
    reg.Key = -1;
    reg.Nome = QStringLiteral("Atividade %1 não encontrada! ").arg(idAtividade);
}

void TCheckAcess::GetAtividadePorApelido(const QString& apelido, TActivityReg& reg)
{
    GetAtividade(GetIdAtividade(apelido), reg);
}

// Finds the module by its exact code and walks its children; an unknown module adds nothing.
void TCheckAcess::MontaMenu(const QString& moduleApelido)
{
    // The tree is read before the rights are: the main window builds its menus after login.
    if (!m_atividadesCarregadas)
        CarregaAtividades();
    const auto module = std::find_if(m_atividades.cbegin(), m_atividades.cend(),
                                     [&](const TAtividade& a) { return a.Apelido == moduleApelido; });
    if (module == m_atividades.cend())
        return;
    WalkMenu(module->Key, nullptr);
}

// Each child is handed to OnAdicionaAtividade with the parent's menu handle, and a group's
// children are walked under the handle the callback received. Without a callback the tree is still
// walked, but nothing is added.
void TCheckAcess::WalkMenu(qint64 parentKey, QMenu* parent)
{
    // m_atividades is ordered by parent then order, so a level is one run of rows.
    QVector<int> level;
    for (int i = 0; i < m_atividades.size(); ++i)
        if (m_atividades[i].Parent == parentKey)
            level.append(i);
    for (int index : level) {
        const TAtividade atividade = m_atividades.at(index);
        QMenu* handle = parent;
        if (OnAdicionaAtividade) {
            TActivityReg reg;
            FillReg(atividade, reg);
            OnAdicionaAtividade(reg, handle);
        }
        // A group's key is never its own parent, but a loop in the rows must not hang the menu.
        if (atividade.Grupo == QLatin1String("1") && atividade.Key != parentKey)
            WalkMenu(atividade.Key, handle);
    }
}

// The record is reset first, so an unknown id leaves it at its defaults.
void TCheckAcess::GetCooperador(qint64 idCooperador, TCooperadorReg& reg)
{
    const QVector<TRow> rows = Select(Connection(),
        QStringLiteral("SELECT PK_COOPERADOR, NOME, CARGO, STATUS FROM WFCOOPERADOR WHERE PK_COOPERADOR = :ID"),
        {{QStringLiteral("ID"), idCooperador}});
    reg = TCooperadorReg();
    if (rows.isEmpty())
        return;
    reg.Key = Key(rows[0][0]);
    reg.Nome = Text(rows[0][1]);
    reg.Cargo = Text(rows[0][2]);
    reg.Status = Text(rows[0][3]);
}

// Lists active cooperators (status not 1, key above 0) by name. An idSuperior of 0 lists them all;
// any other value lists only that cooperator's subordinates.
void TCheckAcess::ListaCooperadores(TListaNomeChave& lista, qint64 idSuperior)
{
    lista.clear();
    QString sql = QStringLiteral("SELECT C.NOME, C.PK_COOPERADOR FROM WFCOOPERADOR C "
                                 "WHERE COALESCE(C.STATUS, '') <> '1' AND C.PK_COOPERADOR > 0");
    if (idSuperior != 0)
        sql += QStringLiteral(" AND C.PK_COOPERADOR IN (SELECT S.FK_COOPERADORSUB FROM WFCOOPERADORSUB S "
                              "WHERE S.FK_COOPERADOR = :SUPERIOR)");
    sql += QStringLiteral(" ORDER BY C.NOME");
    for (const TRow& row : Select(Connection(), sql, {{QStringLiteral("SUPERIOR"), idSuperior}}))
        lista.append({Text(row[0]), Key(row[1])});
}

// Lists the cooperators of every cell granted the activity, optionally limited to the given keys
// and to subordinates of idSuperior.
void TCheckAcess::ListaCooperadoresAtividade(qint64 idAtividade, TListaNomeChave& lista, qint64 idSuperior,
                                             const QList<qint64>& cooperadores)
{
    lista.clear();
    QString sql = QStringLiteral("SELECT C.NOME, C.PK_COOPERADOR FROM WFCELULAATIVIDADE CA "
                                 "JOIN WFCELULACOOPERADOR CC ON CC.FK_CELULA = CA.FK_CELULA "
                                 "JOIN WFCOOPERADOR C ON C.PK_COOPERADOR = CC.FK_COOPERADOR "
                                 "WHERE CA.FK_ATIVIDADE = :ATIVIDADE");
    if (!cooperadores.isEmpty())
        sql += QStringLiteral(" AND C.PK_COOPERADOR IN (") + KeyList(cooperadores) + QLatin1Char(')');
    if (idSuperior != 0)
        sql += QStringLiteral(" AND C.PK_COOPERADOR IN (SELECT S.FK_COOPERADORSUB FROM WFCOOPERADORSUB S "
                              "WHERE S.FK_COOPERADOR = :SUPERIOR)");
    sql += QStringLiteral(" ORDER BY C.NOME");
    QSet<qint64> seen;
    for (const TRow& row : Select(Connection(), sql,
                                  {{QStringLiteral("ATIVIDADE"), idAtividade}, {QStringLiteral("SUPERIOR"), idSuperior}})) {
        // Only for activity 517 are repeated keys dropped; for any other activity, a cooperator in
        // two of its cells appears twice.
        if (idAtividade == 517)
            AddUnique(lista, seen, Text(row[0]), Key(row[1]));
        else
            lista.append({Text(row[0]), Key(row[1])});
    }
}

// Builds one query per chosen relation, in the order cell mates, subordinates, superiors, then
// every active cooperator, and keeps each key's first appearance. So the list holds every active
// cooperator except the current one, with the chosen relations first. Example: a subordinate who
// shares a cell appears once, among the cell mates.
void TCheckAcess::ListaCooperadoresDestino(TListaNomeChave& lista, bool celula, bool subordinados, bool superiores)
{
    lista.clear();
    // The current cooperator's key, set by Carrega; every query excludes it.
    const QVariantMap params{{QStringLiteral("EU"), m_idCooperador}};
    const QString filtro = QStringLiteral(" AND COALESCE(C.STATUS, '') <> '1' AND C.PK_COOPERADOR > 0 "
                                          "AND C.PK_COOPERADOR <> :EU");
    QStringList parts;
    if (celula)
        parts << QStringLiteral("SELECT C.NOME, C.PK_COOPERADOR FROM WFCELULACOOPERADOR CC "
                                "JOIN WFCOOPERADOR C ON C.PK_COOPERADOR = CC.FK_COOPERADOR "
                                "WHERE CC.FK_CELULA IN (SELECT M.FK_CELULA FROM WFCELULACOOPERADOR M "
                                "WHERE M.FK_COOPERADOR = :EU)") + filtro;
    if (subordinados)
        parts << QStringLiteral("SELECT C.NOME, C.PK_COOPERADOR FROM WFCOOPERADORSUB S "
                                "JOIN WFCOOPERADOR C ON C.PK_COOPERADOR = S.FK_COOPERADORSUB "
                                "WHERE S.FK_COOPERADOR = :EU") + filtro;
    if (superiores)
        parts << QStringLiteral("SELECT C.NOME, C.PK_COOPERADOR FROM WFCOOPERADORSUB S "
                                "JOIN WFCOOPERADOR C ON C.PK_COOPERADOR = S.FK_COOPERADOR "
                                "WHERE S.FK_COOPERADORSUB = :EU") + filtro;
    parts << QStringLiteral("SELECT C.NOME, C.PK_COOPERADOR FROM WFCOOPERADOR C WHERE 1 = 1") + filtro;
    QSet<qint64> seen;
    for (const QString& sql : parts)
        for (const TRow& row : Select(Connection(), sql, params))
            AddUnique(lista, seen, Text(row[0]), Key(row[1]));
}

// Lists all cells by name, whoever the cooperator is.
void TCheckAcess::ListaCelulas(TListaNomeChave& lista)
{
    lista.clear();
    for (const TRow& row : Select(Connection(), QStringLiteral("SELECT NOME, PK_CELULA FROM WFCELULA ORDER BY NOME")))
        lista.append({Text(row[0]), Key(row[1])});
}

void TCheckAcess::ListaCelulasAtividade(qint64 idAtividade, TListaNomeChave& lista)
{
    lista.clear();
    for (const TRow& row : Select(Connection(),
                                  QStringLiteral("SELECT CE.NOME, CE.PK_CELULA FROM WFCELULAATIVIDADE CA "
                                                 "JOIN WFCELULA CE ON CE.PK_CELULA = CA.FK_CELULA "
                                                 "WHERE CA.FK_ATIVIDADE = :ATIVIDADE ORDER BY CE.NOME"),
                                  {{QStringLiteral("ATIVIDADE"), idAtividade}}))
        lista.append({Text(row[0]), Key(row[1])});
}

// Read-only or full-access users see every cell; others see only the cells they belong to.
void TCheckAcess::ListaCelulasCooperador(TListaNomeChave& lista)
{
    if (m_somenteLeitura || m_acessoTotal) {
        ListaCelulas(lista);
        return;
    }
    lista.clear();
    for (const TRow& row : Select(Connection(),
                                  QStringLiteral("SELECT CE.NOME, CE.PK_CELULA FROM WFCELULACOOPERADOR CC "
                                                 "JOIN WFCELULA CE ON CE.PK_CELULA = CC.FK_CELULA "
                                                 "WHERE CC.FK_COOPERADOR = :EU ORDER BY CE.NOME"),
                                  {{QStringLiteral("EU"), m_idCooperador}}))
        lista.append({Text(row[0]), Key(row[1])});
}

// Inserts a log row with today's date and the activity's key (-1 when the code is unknown) and
// returns its key for FinalizaLogAtividade. It also refreshes presence.
qint64 TCheckAcess::IniciaLogAtividade(const QString& apelido)
{
    ExigeAtivo();
    TKxConnection* connection = Connection();
    const qint64 key = connection->NextID(QStringLiteral("WFLOGATIVIDADE"), true);
    Exec(connection,
         QStringLiteral("INSERT INTO WFLOGATIVIDADE (PK_LOGATIVIDADE, FK_COOPERADOR, FK_ATIVIDADE, INICIO) "
                        "VALUES (:PK, :COOPERADOR, :ATIVIDADE, CURRENT_DATE)"),
         {{QStringLiteral("PK"), key},
          {QStringLiteral("COOPERADOR"), m_idCooperador},
          {QStringLiteral("ATIVIDADE"), GetIdAtividade(apelido)}});
    AtualizaPresenca();
    return key;
}

// Stamps the end time on the given log row; an unknown key updates nothing. Unlike the start, it
// does not call ExigeAtivo.
void TCheckAcess::FinalizaLogAtividade(qint64 idLog)
{
    Exec(Connection(), QStringLiteral("UPDATE WFLOGATIVIDADE SET FINAL = CURRENT_TIMESTAMP WHERE PK_LOGATIVIDADE = :PK"),
         {{QStringLiteral("PK"), idLog}});
    AtualizaPresenca();
}

// True when a log row for the activity has no end yet and started on or after KX_CURRENT_DATE().
bool TCheckAcess::AtividadeEmAndamento(const QString& apelido)
{
    ExigeAtivo();
    const QVector<TRow> rows = Select(Connection(),
        QStringLiteral("SELECT FIRST 1 PK_LOGATIVIDADE FROM WFLOGATIVIDADE "
                       "WHERE FINAL IS NULL AND INICIO >= KX_CURRENT_DATE() AND FK_ATIVIDADE = :ATIVIDADE"),
        {{QStringLiteral("ATIVIDADE"), GetIdAtividade(apelido)}});
    return !rows.isEmpty();
}

// Keeps one presence row per cooperator: it is inserted the first time and its timestamp is
// refreshed on each later call from Carrega and the log methods.
void TCheckAcess::AtualizaPresenca()
{
    TKxConnection* connection = Connection();
    const QVector<TRow> rows = Select(connection,
        QStringLiteral("SELECT FIRST 1 PK_COOPERADORLOGGED FROM WFCOOPERADORLOGGED WHERE FK_COOPERADOR = :COOPERADOR"),
        {{QStringLiteral("COOPERADOR"), m_idCooperador}});
    if (rows.isEmpty()) {
        const qint64 key = connection->NextID(QStringLiteral("WFCOOPERADORLOGGED"), true);
        Exec(connection,
             QStringLiteral("INSERT INTO WFCOOPERADORLOGGED (PK_COOPERADORLOGGED, FK_COOPERADOR, DATEMESSAGE) "
                            "VALUES (:PK, :COOPERADOR, CURRENT_TIMESTAMP)"),
             {{QStringLiteral("PK"), key}, {QStringLiteral("COOPERADOR"), m_idCooperador}});
    } else {
        Exec(connection,
             QStringLiteral("UPDATE WFCOOPERADORLOGGED SET DATEMESSAGE = CURRENT_TIMESTAMP "
                            "WHERE PK_COOPERADORLOGGED = :PK"),
             {{QStringLiteral("PK"), Key(rows[0][0])}});
    }
}

namespace checkacess {
// The shared instance, empty until CheckAcess first asks for it.
std::unique_ptr<TCheckAcess>& Instance()
{
    static std::unique_ptr<TCheckAcess> instance;
    return instance;
}
} // namespace checkacess

TCheckAcess* CheckAcess()
{
    auto& instance = checkacess::Instance();
    // Built without a connection, so every query goes to whatever default connection exists when
    // it runs.
    if (!instance)
        instance = std::make_unique<TCheckAcess>();
    return instance.get();
}

// Destroys the shared instance. The next CheckAcess builds a new one, which needs Carrega before
// the queries that call ExigeAtivo.
void FreeCheckAcess()
{
    checkacess::Instance().reset();
}
