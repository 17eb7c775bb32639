#include "repositoriocertificados.h"

#include "certificadoa1.h"
#include "cofresegredos.h"
#include "kxexception.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace repositoriocertificados {

constexpr QFileDevice::Permissions SoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool SerieValida(const QString& serie)
{
    static const QRegularExpression hexa(QStringLiteral("^[0-9A-F]{1,64}$"));
    return hexa.match(serie).hasMatch();
}

// Written whole under a temporary name, readable by the owner only.
void GravaArquivo(const QString& caminho, const QByteArray& conteudo)
{
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível gravar o certificado: %1").arg(arquivo.errorString()));
    arquivo.setPermissions(SoDono);
    arquivo.write(conteudo);
    if (!arquivo.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o certificado: %1").arg(arquivo.errorString()));
    QFile::setPermissions(caminho, SoDono);
}

}  // namespace repositoriocertificados

TRepositorioCertificados::TRepositorioCertificados() : m_pasta(PastaPadrao()) {}

TRepositorioCertificados::TRepositorioCertificados(const QString& pasta) : m_pasta(pasta) {}

QString TRepositorioCertificados::PastaPadrao()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Certificados"));
}

void TRepositorioCertificados::PreparaPasta() const
{
    if (!QDir().mkpath(m_pasta))
        throw EKxError(QStringLiteral("-Não foi possível criar a pasta de certificados %1.").arg(m_pasta));
    // An older folder is closed again, whatever it was left with.
    QFile::setPermissions(m_pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString TRepositorioCertificados::ArquivoPfx(const QString& serie) const
{
    return QDir(m_pasta).filePath(serie + QStringLiteral(".pfx"));
}

QString TRepositorioCertificados::ArquivoSenha(const QString& serie) const
{
    return QDir(m_pasta).filePath(serie + QStringLiteral(".senha"));
}

std::optional<QString> TRepositorioCertificados::SenhaGuardada(const QString& serie) const
{
    QFile arquivo(ArquivoSenha(serie));
    if (!arquivo.open(QIODevice::ReadOnly))
        return QString();
    const QString guardada = QString::fromLatin1(arquivo.readAll()).trimmed();
    arquivo.close();
    const std::optional<QString> senha = TCofreSegredos::Decifra(guardada, TCofreSegredos::TFormaAntiga::Codificada);
    if (senha && !TCofreSegredos::FormaAtual(guardada)) {
        // Read once in the older encoded form, kept encrypted from now on; a key
        // that cannot be made leaves the older form, still readable.
        try {
            repositoriocertificados::GravaArquivo(ArquivoSenha(serie), TCofreSegredos::Cifra(*senha).toLatin1());
        } catch (const EKxError&) {
        }
    }
    return senha;
}

QString TRepositorioCertificados::MensagemSenhaIlegivel(const QString& certificado)
{
    return TCofreSegredos::MensagemRedigitar(QStringLiteral("a senha do certificado digital \"%1\"").arg(certificado),
                                             QStringLiteral("instalando o certificado outra vez nas Configurações da NF-e"));
}

TRepositorioCertificados::TInfo TRepositorioCertificados::Instala(const QString& arquivoPfx, const QString& senha,
                                                                  const QDateTime& agora)
{
    QFile origem(arquivoPfx);
    if (!origem.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("-Arquivo de certificado não encontrado: %1").arg(arquivoPfx));
    const QByteArray pkcs12 = origem.readAll();
    TCertificadoA1 certificado;
    certificado.Carrega(pkcs12, senha);  // a wrong password stops here, before anything is copied

    TInfo info{certificado.Titular(), certificado.Cnpj(), certificado.Serie(), certificado.ValidoDe(), certificado.ValidoAte()};
    if (!info.ValidoAte.isValid() || info.ValidoAte < agora)
        throw EKxError(QStringLiteral("-O certificado \"%1\" venceu em %2 e não pode ser instalado.")
                           .arg(info.Nome, info.ValidoAte.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))));
    if (!repositoriocertificados::SerieValida(info.Serie))
        throw EKxError(QStringLiteral("-O certificado não tem um número de série válido."));
    PreparaPasta();
    repositoriocertificados::GravaArquivo(ArquivoSenha(info.Serie), TCofreSegredos::Cifra(senha).toLatin1());
    repositoriocertificados::GravaArquivo(ArquivoPfx(info.Serie), pkcs12);
    return info;
}

QVector<TRepositorioCertificados::TInfo> TRepositorioCertificados::Lista() const
{
    QVector<TInfo> lista;
    const QStringList arquivos = QDir(m_pasta).entryList({QStringLiteral("*.pfx")}, QDir::Files, QDir::Name);
    for (const QString& nome : arquivos) {
        const QString serie = nome.chopped(4);
        if (!repositoriocertificados::SerieValida(serie))
            continue;
        try {
            const std::optional<QString> senha = SenhaGuardada(serie);
            if (!senha)
                continue;  // to be installed again: Abre says so
            TCertificadoA1 certificado;
            certificado.CarregaArquivo(ArquivoPfx(serie), *senha);
            lista.append({certificado.Titular(), certificado.Cnpj(), certificado.Serie(), certificado.ValidoDe(),
                          certificado.ValidoAte()});
        } catch (const EKxError&) {
            // A damaged file or password is not offered; installing it again mends it.
        }
    }
    std::sort(lista.begin(), lista.end(), [](const TInfo& a, const TInfo& b) {
        return a.Nome.localeAwareCompare(b.Nome) < 0 || (a.Nome == b.Nome && a.ValidoAte > b.ValidoAte);
    });
    return lista;
}

bool TRepositorioCertificados::Remove(const QString& serie)
{
    if (!repositoriocertificados::SerieValida(serie) || !QFile::exists(ArquivoPfx(serie)))
        return false;
    QFile::remove(ArquivoSenha(serie));
    return QFile::remove(ArquivoPfx(serie));
}

void TRepositorioCertificados::Abre(const QString& nomeOuSerie, TCertificadoA1& certificado) const
{
    const QString procurado = nomeOuSerie.trimmed();
    if (!procurado.isEmpty()) {
        QString serie;
        if (repositoriocertificados::SerieValida(procurado) && QFile::exists(ArquivoPfx(procurado))) {
            serie = procurado;
        } else {
            // The newest of the holder's certificates, when renewed ones share the name.
            for (const TInfo& info : Lista()) {
                if (info.Nome == procurado && (serie.isEmpty()))
                    serie = info.Serie;
            }
        }
        if (!serie.isEmpty()) {
            const std::optional<QString> senha = SenhaGuardada(serie);
            if (!senha)
                throw EKxError(MensagemSenhaIlegivel(procurado));
            certificado.CarregaArquivo(ArquivoPfx(serie), *senha);
            return;
        }
        // A certificate left out of the list because its password cannot be
        // opened may be the one sought: say so rather than "not found".
        const QStringList arquivos = QDir(m_pasta).entryList({QStringLiteral("*.pfx")}, QDir::Files, QDir::Name);
        for (const QString& nome : arquivos) {
            const QString candidata = nome.chopped(4);
            if (repositoriocertificados::SerieValida(candidata) && !SenhaGuardada(candidata))
                throw EKxError(MensagemSenhaIlegivel(procurado));
        }
    }
    throw EKxError(QStringLiteral("-Certificado digital \"%1\" não encontrado. Selecione o certificado nas Configurações da NF-e.")
                       .arg(procurado));
}
