/*
 * Keeps the workflow user's record in WFCOOPERADOR: it validates a login, loads and saves the row,
 * hashes passwords with PBKDF2-SHA256, and derives each user's Firebird server-login password from
 * the typed password and a per-user salt. SetSenha stores the typed password encoded in m_senha,
 * and ValidaLogin reads it back. ADMIN is checked either through a SYSDBA connection or against a
 * hash kept in configuration, and every other login is checked against its row's hash. After a
 * successful login, Carrega loads the row and the connection switches to the derived credentials.
 * Grava updates the server login and then Salva writes the row, which checks the last
 * administrator inside its transaction. Helpers in the cooperador namespace run single statements
 * on the default connection.
 */
#include "cooperador.h"

#include "codifica.h"
#include "kxibsecurity.h"
#include "shellsettings.h"

#include "config.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QByteArray>
#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace cooperador {

// Marks the stored hash format: HashSenhaAdmin and ConfereSenha treat a value as a hash only when
// it starts with this text followed by '$'.
const QString kHashPrefix = QStringLiteral("PBKDF2-SHA256");
// Written into each new hash. ConfereSenha reads the count back from the stored text, so hashes
// made with another count still verify.
constexpr int kIterations = 100000;
// Used for both password-hash salts and server-login salts; SenhaBanco refuses a decoded salt
// shorter than this.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// 24 bytes are 32 characters in base64 without padding: within what a
// Firebird server login's password takes.
constexpr int kSenhaBancoBytes = 24;

// TConfig entry that holds ADMIN's password hash under the parameter kParametroHash.
const QString kConfigSenhaAdmin = QStringLiteral("SENHAADMIN");
const QString kParametroHash = QStringLiteral("Hash");
const QString kLoginAdmin = QStringLiteral("ADMIN");

// Derives `bytes` bytes by PBKDF2-HMAC-SHA256 over the UTF-8 text of plain; a failed library call
// raises rather than returning the zeroed buffer.
QByteArray Pbkdf2(const QString& plain, const QByteArray& salt, int iterations, int bytes = kHashBytes)
{
    const QByteArray pass = plain.toUtf8();
    QByteArray out(bytes, '\0');
    if (PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), bytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw EKxError(QStringLiteral("Falha ao calcular o resumo da senha."));
    return out;
}

// Random bytes from OpenSSL's generator, used for every salt; a failed draw raises.
QByteArray Aleatorio(int bytes)
{
    QByteArray out(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), bytes) != 1)
        throw EKxError(QStringLiteral("Falha ao gerar o sal da senha."));
    return out;
}

// The stored hash of ADMIN's password; anything that is not a hash (a value
// typed into the row by hand, the old reversible encoding) opens nothing.
QString HashSenhaAdmin()
{
    TConfig config(kConfigSenhaAdmin);
    config.Load();
    if (!config.IsSet(kParametroHash))
        return QString();
    const QString hash = config.GetValue(kParametroHash).toString().trimmed();
    // Any value not shaped like "PBKDF2-SHA256$..." reads as no password defined, which
    // ValidaLogin turns into MensagemSenhaAdminNaoDefinida.
    return hash.startsWith(kHashPrefix + QLatin1Char('$')) ? hash : QString();
}

// The form a password is compared in: trimmed, upper case.
QString Normaliza(const QString& plain)
{
    // Hashing and checking both normalise first, so "segredo " and "SEGREDO" give the same result.
    return plain.trimmed().toUpper();
}

// Runs a statement of this unit with positional parameters on the default
// connection; answers the rows it touched.
qint64 Executa(const QString& sql, const QVariantList& params)
{
    TKxConnection* connection = GetDefaultConnection();
    qint64 rows = 0;
    connection->RunInTransaction([&](TFbTransaction& tx) {
        TFbStatement st(connection->Database(), tx);
        st.Prepare(sql);
        // Parameters bind by position: params[0] fills the first '?', so callers list values in
        // the statement's order.
        for (int i = 0; i < params.size(); ++i)
            st.SetParam(i, params.at(i));
        st.Execute();
        // Salva depends on this count: zero rows updated means the user row does not exist yet.
        rows = st.RowsAffected();
    });
    return rows;
}

// The first column of every row.
QVariantList Coluna(const QString& sql, const QVariantList& params)
{
    TKxConnection* connection = GetDefaultConnection();
    QVariantList values;
    connection->RunInTransaction(
        [&](TFbTransaction& tx) {
            TFbStatement st(connection->Database(), tx);
            st.Prepare(sql);
            for (int i = 0; i < params.size(); ++i)
                st.SetParam(i, params.at(i));
            st.Execute();
            while (st.Fetch())
                values.append(st.Value(0));
        },
        true);
    return values;
}

// A missing column or a null gives an empty string, so Carrega does not fail on absent optional
// columns.
QString Texto(TKxDataSet* ds, const char* column)
{
    TKxField* field = ds->FindField(QString::fromLatin1(column));
    return field && !field->IsNull() ? field->AsString() : QString();
}

}  // namespace cooperador

TCooperador::TCooperador(QObject* owner) : QObject(owner) {}

TCooperador::~TCooperador() = default;

void TCooperador::SetLogin(const QString& value)
{
    // Spaces anywhere are removed and the text is upper-cased: " jo ao " becomes "JOAO", the form
    // GetIdByLogin searches with.
    m_login = QString(value).remove(QLatin1Char(' ')).toUpper();
}

void TCooperador::SetNome(const QString& value)
{
    m_nome = value.trimmed().toUpper();
}

void TCooperador::SetSenha(const QString& plain)
{
    const QString trimmed = plain.trimmed();
    // Kept only in Codifica's reversible encoding; a blank password becomes the shell's default
    // password. The flag makes Salva hash it on the next save.
    m_senha = Codifica(trimmed.isEmpty() ? TShellSettings::SenhaPadrao() : trimmed);
    m_senhaAlterada = true;
}

bool TCooperador::UsaServidor()
{
    TKxConnection* connection = GetDefaultConnection();
    // Only a Firebird connection with a server name counts; any other setup skips server logins
    // and SYSDBA checks.
    return connection->ServerType() == KxConFireBiard && !connection->Server().trimmed().isEmpty();
}

bool TCooperador::ValidaLogin()
{
    // SetSenha must run before this. m_senha survives Carrega, and SenhaBanco below needs it.
    const QString typed = Decodifica(m_senha);
    if (m_login == QLatin1String("ADMIN")) {
        bool valid;
        if (UsaServidor()) {
            // On a server, ADMIN is accepted when the database opens as SYSDBA with the typed
            // password; on success the default connection goes on as SYSDBA.
            valid = TestaConexao(QStringLiteral("SYSDBA"), typed);
            if (valid) {
                TKxConnection* connection = GetDefaultConnection();
                connection->SetUserName(QStringLiteral("SYSDBA"));
                connection->SetPassword(typed);
            }
        } else {
            // No server to ask: a successful connection proves nothing here.
            const QString hash = cooperador::HashSenhaAdmin();
            if (hash.isEmpty())
                throw EKxError(MensagemSenhaAdminNaoDefinida);
            valid = ConfereSenha(typed, hash);
        }
        if (valid) {
            // ADMIN has no row: id -1, status "2" so that IsAdmin holds, and no salt because no
            // server login is derived for it.
            m_id = -1;
            m_status = QStringLiteral("2");
            m_adminLogin = true;
            m_nome = QStringLiteral("ADMIN");
            m_trocarSenha = false;
            m_salBanco.clear();
        }
        return valid;
    }
    if (m_login == QLatin1String("REPLICADOR"))
        throw EKxError(QStringLiteral("-Usuário do Replicador não pode utilizar o Kova!"));

    std::unique_ptr<TCooperador> row = Localiza();
    if (!row)
        return false;
    // A row whose STATUS is "1" is refused even with the right password; ConfereSenha accepts both
    // the hash format and the old encoding.
    if (row->Status() == QLatin1String("1") || !ConfereSenha(typed, row->SenhaHash()))
        return false;

    m_id = row->Id();
    // Carrega overwrites the stored fields, login included, with the row's values, but leaves
    // m_senha as typed.
    Carrega();
    if (UsaServidor()) {
        // A user saved before server passwords had a salt: his login gets its
        // new password now, while his own password is at hand.
        if (m_salBanco.isEmpty())
            AtualizaUsuarioBanco(m_login, m_senha);
        TKxConnection* connection = GetDefaultConnection();
        connection->SetUserName(m_login);
        // The server password is derived from the typed password and the row's salt, so every
        // login repeats the same derivation.
        connection->SetPassword(SenhaBanco(m_senha, m_salBanco));
    }
    // Raises for a non-administrator whose cells reach no company.
    VerificaEmpresas();
    return true;
}

void TCooperador::Carrega()
{
    using cooperador::Texto;
    std::unique_ptr<TKxDataSet> ds(
        TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM WFCOOPERADOR WHERE PK_COOPERADOR = :PK")));
    ds->SetParamByName(QStringLiteral("PK"), m_id);
    ds->Open();
    TKxField* nascimento = ds->FindField(QStringLiteral("NASCIMENTO"));
    // A missing or null birth date leaves an invalid QDateTime, which Salva writes as NULL.
    m_nascimento = nascimento && !nascimento->IsNull() ? nascimento->AsDateTime() : QDateTime();
    if (!ds->IsEmpty()) {
        TKxField* key = ds->FindField(QStringLiteral("PK_COOPERADOR"));
        // On an empty result the id is kept.
        m_id = key ? key->AsInteger() : m_id;
    }
    m_login = Texto(ds.get(), "LOGIN");
    m_cargo = Texto(ds.get(), "CARGO");
    m_nome = Texto(ds.get(), "NOME");
    m_status = Texto(ds.get(), "STATUS");
    m_senhaHash = Texto(ds.get(), "SENHA");
    // Loading discards any pending password change and the ADMIN mark.
    m_senhaAlterada = false;
    m_trocarSenha = Texto(ds.get(), "TROCARSENHA").trimmed() == QLatin1String("1");
    m_salBanco = Texto(ds.get(), "SALBANCO").trimmed();
    m_lembreteNovasMsgWorkFlow = Texto(ds.get(), "LEMBRETENOVASMSGWORKFLOW");
    m_controladorWorkFlow = Texto(ds.get(), "CONTROLADORWORKFLOW");
    m_utilizarMDI = Texto(ds.get(), "UTILIZARMDI") == QLatin1String("1");
    m_ramal = Texto(ds.get(), "RAMAL");
    m_mailUserName = Texto(ds.get(), "MAILUSERNAME");
    m_mailPassword = Texto(ds.get(), "MAILPASSWORD");
    m_mailHost = Texto(ds.get(), "MAILHOST");
    m_email = Texto(ds.get(), "EMAIL");
    m_mailPort = Texto(ds.get(), "MAILPORT");
    m_mailAutentic = Texto(ds.get(), "MAILAUTENTIC") == QLatin1String("1");
    m_adminLogin = false;
}

void TCooperador::Salva()
{
    using cooperador::Executa;
    if (m_id <= 0)
        m_id = int(GetDefaultConnection()->GenId(QStringLiteral("WFCOOPERADOR"), 1));
    const QVariant nascimento = m_nascimento.isValid() ? QVariant(m_nascimento) : QVariant();
    QVariantList values{nascimento, m_login, m_cargo, m_nome, m_status};
    QString sets = QStringLiteral("NASCIMENTO = ?, LOGIN = ?, CARGO = ?, NOME = ?, STATUS = ?");
    // The password is hashed only when SetSenha ran since the last load or save; otherwise the
    // SENHA column is left untouched.
    if (m_senhaAlterada) {
        m_senhaHash = HashSenha(Decodifica(m_senha));
        sets += QStringLiteral(", SENHA = ?");
        values << m_senhaHash;
    }
    // A salt is never cleared: the server login's password depends on it.
    if (!m_salBanco.isEmpty()) {
        sets += QStringLiteral(", SALBANCO = ?");
        values << m_salBanco;
    }
    // VerificaUltimoAdministrador refuses to run outside a transaction, so it comes after this
    // transaction is opened and before the row is written.
    TKxTransacao tx;
    VerificaUltimoAdministrador(m_id, m_status);
    // The UPDATE runs first; when no row matched, the row is inserted with the same values, and a
    // null SENHA or SALBANCO stands for none.
    if (Executa(QStringLiteral("UPDATE WFCOOPERADOR SET ") + sets + QStringLiteral(" WHERE PK_COOPERADOR = ?"),
                QVariantList(values) << m_id) == 0) {
        Executa(QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, NASCIMENTO, LOGIN, CARGO, NOME, STATUS, SENHA, "
                               "SALBANCO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {m_id, nascimento, m_login, m_cargo, m_nome, m_status,
                 m_senhaHash.isEmpty() ? QVariant() : QVariant(m_senhaHash),
                 m_salBanco.isEmpty() ? QVariant() : QVariant(m_salBanco)});
    }
    tx.Commit();
    // Stays set when a write raises, so saving again hashes the password again.
    m_senhaAlterada = false;
}

void TCooperador::Grava()
{
    // The server login changes before the row, so a failure there leaves the row as it was.
    AtualizaUsuarioBanco(m_login, m_senha);
    Salva();
}

void TCooperador::AtualizaUsuarioBanco(const QString& login, const QString& senhaCodificada)
{
    if (!UsaServidor())
        return;
    TKxConnection* connection = GetDefaultConnection();
    const QString nome = QString(login).remove(QLatin1Char(' ')).toUpper();
    // When the program is already connected as SYSDBA, that password is reused; otherwise it comes
    // from the shell settings, and without one nothing changes.
    const bool comoAdministrador = connection->UserName().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
    const QString senhaAdministrador = comoAdministrador ? connection->Password() : TShellSettings::SenhaAdministrador();
    if (senhaAdministrador.isEmpty())
        throw EKxError(QStringLiteral("-A senha do administrador do servidor de banco de dados (SYSDBA) não foi "
                                      "definida.\r\nInforme-a em \"kova.ini\", seção SEGURANCA, chave "
                                      "SenhaAdministrador."));
    // A user without a salt gets one here, for example 16 random bytes stored as 24 base64
    // characters.
    if (m_salBanco.isEmpty()) {
        m_salBanco = NovoSalBanco();
        // Kept before the server changes: a login whose password the row
        // cannot derive again would be lost.
        if (m_id > 0)
            cooperador::Executa(QStringLiteral("UPDATE WFCOOPERADOR SET SALBANCO = ? WHERE PK_COOPERADOR = ?"),
                                {m_salBanco, m_id});
    }
    const QString senhaBanco = SenhaBanco(senhaCodificada, m_salBanco);
    {
        // A separate SYSDBA connection to the same server and database administers users: a login
        // already listed (compared without case) is modified, any other is added.
        TKxConnection admin;
        admin.SetServerType(KxConFireBiard);
        admin.SetServer(connection->Server());
        admin.SetDataBase(connection->DataBase());
        admin.SetUserName(QStringLiteral("SYSDBA"));
        admin.SetPassword(senhaAdministrador);
        TKxIBSecurity security(&admin);
        security.ListUsers();
        security.UserName = nome;
        security.Password = senhaBanco;
        if (security.UserList.contains(nome, Qt::CaseInsensitive))
            security.ModifyUser();
        else
            security.AddUser();
        admin.Close();
    }
    // When the changed login is the one in use, the default connection takes the new derived
    // password; it is disconnected in every case.
    if (nome == connection->UserName().toUpper())
        connection->SetPassword(senhaBanco);
    connection->SetConnected(false);
}

void TCooperador::AlteraSenha(const QString& novaSenha)
{
    if (novaSenha.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-A nova senha não pode ficar em branco!"));
    // ADMIN without a server keeps its hash in configuration, not in a row; clearing the flag
    // keeps Salva from writing it into WFCOOPERADOR.
    if (m_login == cooperador::kLoginAdmin && m_id == -1 && !UsaServidor()) {
        DefineSenhaAdmin(novaSenha);
        SetSenha(novaSenha);
        m_senhaAlterada = false;
        return;
    }
    // ADMIN on a server (id -1) and unsaved users are refused here.
    if (m_id <= 0)
        throw EKxError(QStringLiteral("-A senha do administrador não é alterada pelo login!"));
    // The new password must differ from the current one only when a change is required.
    if (m_trocarSenha && ConfereSenha(novaSenha, m_senhaHash))
        throw EKxError(QStringLiteral("-A nova senha deve ser diferente da senha atual!"));
    SetSenha(novaSenha);
    // The server login changes before the hash is written, so a refused server change leaves the
    // row's stored hash as it was.
    AtualizaUsuarioBanco(m_login, m_senha);
    m_senhaHash = HashSenha(Decodifica(m_senha));
    cooperador::Executa(QStringLiteral("UPDATE WFCOOPERADOR SET SENHA = ?, TROCARSENHA = '0' WHERE PK_COOPERADOR = ?"),
                        {m_senhaHash, m_id});
    m_senhaAlterada = false;
    m_trocarSenha = false;
}

int TCooperador::GetIdByLogin(const QString& login)
{
    const QVariantList ids = cooperador::Coluna(
        QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR WHERE LOGIN = ?"), {login.trimmed().toUpper()});
    // Searches with the trimmed, upper-cased login and answers -1 when no row matches; when
    // several match, the first key returned wins.
    return ids.isEmpty() ? -1 : ids.first().toInt();
}

bool TCooperador::Existe(const QString& login)
{
    return GetIdByLogin(login) != -1;
}

std::unique_ptr<TCooperador> TCooperador::Localiza() const
{
    const int id = GetIdByLogin(m_login);
    if (id == -1)
        return nullptr;
    // The row is loaded into a fresh object, so this object's fields, the typed password included,
    // stay untouched.
    auto user = std::make_unique<TCooperador>();
    user->SetId(id);
    user->Carrega();
    return user;
}

QString TCooperador::SenhaBanco(const QString& senhaCodificada, const QString& salBanco)
{
    using namespace cooperador;
    // For example, a salt stored as 24 base64 characters decodes to 16 bytes, and the 24 derived
    // bytes become 32 URL-safe base64 characters with no padding.
    const QByteArray salt = QByteArray::fromBase64(salBanco.trimmed().toLatin1());
    if (salt.size() < kSaltBytes)
        throw EKxError(QStringLiteral("O usuário não tem o sal da senha do banco de dados."));
    const QByteArray derived = Pbkdf2(Normaliza(Decodifica(senhaCodificada)), salt, kIterations, kSenhaBancoBytes);
    return QString::fromLatin1(derived.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString TCooperador::NovoSalBanco()
{
    return QString::fromLatin1(cooperador::Aleatorio(cooperador::kSaltBytes).toBase64());
}

bool TCooperador::TestaConexao(const QString& user, const QString& password)
{
    TKxConnection* current = GetDefaultConnection();
    // Without a Firebird server there is nothing to test, and every pair passes.
    if (current->ServerType() != KxConFireBiard || current->Server().trimmed().isEmpty())
        return true;
    try {
        TKxConnection test;
        test.SetServerType(KxConFireBiard);
        test.SetServer(current->Server());
        test.SetDataBase(current->DataBase());
        test.SetUserName(user);
        test.SetPassword(password);
        test.Open();
        test.Close();
        return true;
    } catch (const EKxDatabaseError& error) {
        const QString upper = error.Message().toUpper();
        // A database error that mentions a name or password counts as wrong credentials; any other
        // failure is raised again with its message.
        if (upper.contains(QLatin1String("NAME")) || upper.contains(QLatin1String("PASSWORD")))
            return false;
        throw EKxError(QStringLiteral("-Conexão não Efetuada!\r\n") + error.Message());
    }
}

bool TCooperador::IsAdmin() const
{
    // Status "2" marks an administrator row; the ADMIN login counts as one without a row.
    return m_status == QLatin1String("2") || m_adminLogin;
}

void TCooperador::VerificaEmpresas() const
{
    if (IsAdmin())
        return;
    // Checks existence only: one row through cell, the cell's companies and the company is enough.
    const QVariantList found = cooperador::Coluna(
        QStringLiteral("SELECT FIRST 1 E.PK_EMPRESAS FROM WFCELULACOOPERADOR CC "
                       "JOIN WFCELULAEMPRESA CE ON CE.FK_CELULA = CC.FK_CELULA "
                       "JOIN ALLEMPRESAS E ON E.PK_EMPRESAS = CE.FK_EMPRESA "
                       "WHERE CC.FK_COOPERADOR = ?"),
        {m_id});
    if (found.isEmpty())
        throw EKxError(QStringLiteral(
            "-Colaborador não está em uma célula ou a célula do colaborador não tem Empresas relacionadas a mesma!"));
}

QList<int> TCooperador::GetCelulas() const
{
    QList<int> cells;
    for (const QVariant& value : cooperador::Coluna(
             QStringLiteral("SELECT DISTINCT FK_CELULA FROM WFCELULACOOPERADOR WHERE FK_COOPERADOR = ?"), {m_id}))
        cells.append(value.toInt());
    return cells;
}

bool TCooperador::FiltraPelaCarteira() const
{
    const QVariantList values = cooperador::Coluna(
        QStringLiteral("SELECT FILTRAINFORMACOESPELACARTEIRA FROM ALLCLIFOR WHERE FK_COOPERADORVENDEDOR = ?"), {m_id});
    // Only the first client row that links the user as seller is read; any other value, or no row,
    // means no filtering.
    return !values.isEmpty() && values.first().toString().trimmed() == QLatin1String("1");
}

QString TCooperador::HashSenha(const QString& plain)
{
    using namespace cooperador;
    // A fresh salt on each call means the same password hashes to different texts, for example
    // "PBKDF2-SHA256$100000$" plus 24 salt characters, "$" and 44 hash characters.
    const QByteArray salt = Aleatorio(kSaltBytes);
    const QByteArray hash = Pbkdf2(Normaliza(plain), salt, kIterations);
    return kHashPrefix + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool TCooperador::ConfereSenha(const QString& plain, const QString& stored)
{
    using namespace cooperador;
    const QString value = stored.trimmed();
    if (value.isEmpty())
        return false;
    if (!value.startsWith(kHashPrefix + QLatin1Char('$'))) {
        // A password kept in the old reversible encoding. A value that fails
        // its check matches nothing (the decoder's warning text typed in
        // included).
        const std::optional<QString> antiga = DecodificaIntegro(value);
        return antiga && !antiga->isEmpty() && antiga->toUpper() == Normaliza(plain);
    }
    // The stored text must have exactly four '$' parts, a positive count, a non-empty salt and a
    // 32-byte digest; otherwise it matches nothing.
    const QStringList parts = value.split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts.size() == 4 ? parts.at(1).toInt(&ok) : 0;
    if (!ok || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    // The hash is recomputed with the stored salt and count; CRYPTO_memcmp takes the same time
    // wherever the bytes differ.
    const QByteArray actual = Pbkdf2(Normaliza(plain), salt, iterations);
    return CRYPTO_memcmp(actual.constData(), expected.constData(), kHashBytes) == 0;
}

const QString TCooperador::MensagemSenhaAdminNaoDefinida =
    QStringLiteral("-A senha do usuário ADMIN não foi definida.\r\nSolicite ao administrador do sistema que a defina.");

bool TCooperador::SenhaAdminDefinida()
{
    return !cooperador::HashSenhaAdmin().isEmpty();
}

void TCooperador::DefineSenhaAdmin(const QString& novaSenha)
{
    // Checks the program-wide logged user, not this object.
    if (!GetCooperador()->IsAdmin())
        throw EKxError(QStringLiteral("-Somente um administrador pode definir a senha do usuário ADMIN!"));
    if (novaSenha.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-A nova senha não pode ficar em branco!"));
    TConfig config(cooperador::kConfigSenhaAdmin);
    config.Load();
    // Each call draws a new salt and replaces any earlier hash.
    config.SetValue(cooperador::kParametroHash, QStringLiteral("String"), HashSenha(novaSenha));
    TKxTransacao tx;
    config.Save();
    tx.Commit();
}

const QString TCooperador::MensagemUltimoAdministrador =
    QStringLiteral("-Este é o único administrador ativo do sistema: ele não pode ser desativado, excluído nem "
                   "deixar de ser administrador.\r\nDefina antes outro colaborador como \"Administrador Sistema\".");

void TCooperador::VerificaUltimoAdministrador(int idCooperador, const QString& novoStatus)
{
    using cooperador::Coluna;
    const QString administrador = QStringLiteral("2");
    // Keeping or gaining administrator status cannot remove the last one. For example, with users
    // 5 and 9 both administrators, saving 5 with "0" passes because 9 is found.
    if (novoStatus.trimmed() == administrador)
        return;
    // Locks only hold inside the transaction that writes the change.
    if (!GetDefaultConnection()->InTransaction())
        throw EKxError(QStringLiteral("A verificação do último administrador exige a transação da gravação."));
    // The row as stored, locked until the change is written: only a user who
    // is an administrator now can be the last one.
    const QVariantList atual = Coluna(
        QStringLiteral("SELECT STATUS FROM WFCOOPERADOR WHERE PK_COOPERADOR = ? WITH LOCK"), {idCooperador});
    if (atual.isEmpty() || atual.first().toString().trimmed() != administrador)
        return;
    // The others, locked so that none of them can be removed meanwhile by
    // another workstation; a lock that meets another's change fails as an
    // update conflict and the whole save rolls back.
    const QVariantList outros = Coluna(QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR "
                                                      "WHERE STATUS = '2' AND PK_COOPERADOR > 0 AND PK_COOPERADOR <> ? "
                                                      "ORDER BY PK_COOPERADOR WITH LOCK"),
                                       {idCooperador});
    // Rows keyed 0 or less are not counted among the other administrators.
    if (outros.isEmpty())
        throw EKxError(MensagemUltimoAdministrador);
}

TCooperador* GetCooperador()
{
    // Created on first call and never deleted here; every caller shares it, including the check in
    // DefineSenhaAdmin.
    static TCooperador* instance = new TCooperador();
    return instance;
}
