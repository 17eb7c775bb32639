#include "arquivoexclusivo.h"

#include "kxexception.h"
#include "kxsysutils.h"
#include "kxwaitsink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace arquivoexclusivo {

TArquivoExclusivo::TDesistencia& Desistencia()
{
    static TArquivoExclusivo::TDesistencia desistencia;
    return desistencia;
}

// One try: the descriptor holding the lock, or -1 while another holds it.
int TentaTravar(const QByteArray& caminho)
{
    const int descritor = ::open(caminho.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descritor < 0)
        throw EKxError(QStringLiteral("Não foi possível criar o arquivo de controle %1.")
                           .arg(QString::fromLocal8Bit(caminho)));
    if (::flock(descritor, LOCK_EX | LOCK_NB) == 0)
        return descritor;
    ::close(descritor);
    return -1;
}

} // namespace arquivoexclusivo

TArquivoExclusivo::~TArquivoExclusivo()
{
    if (m_descritor >= 0) {
        ::flock(m_descritor, LOCK_UN);
        ::close(m_descritor);
    }
}

QString TArquivoExclusivo::NomeArquivo(const QString& pasta, const QString& serie, int empresa)
{
    // The series comes from stored data: whatever it holds, the lock stays in its folder.
    const QString nome = KxNomeSeguro(serie) + QLatin1Char('_') + QString::number(empresa) + QStringLiteral(".TXT");
    // Without a configured folder, the user's data folder rather than wherever the program was started.
    const QString base = pasta.trimmed().isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                             : QDir::fromNativeSeparators(pasta.trimmed());
    return QDir(base).filePath(nome);
}

std::unique_ptr<TArquivoExclusivo> TArquivoExclusivo::Abre(const QString& pasta, const QString& serie, int empresa)
{
    // The series becomes part of a path: nothing in it may climb out of the folder.
    static const QRegularExpression seriaValida(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!seriaValida.match(serie.trimmed()).hasMatch())
        throw EKxError(QStringLiteral("-Série de nota inválida para o controle exclusivo: \"%1\".").arg(serie));
    const QString caminho = NomeArquivo(pasta, serie, empresa);
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    const QByteArray nativo = QFile::encodeName(caminho);

    TKxWaitGuard espera(QStringLiteral("Aguarde tentando abrir arquivo ") + caminho +
                        QStringLiteral(" para controle em modo exclusivo, para cancelar a operação tecle ESC"));
    for (;;) {
        const int descritor = arquivoexclusivo::TentaTravar(nativo);
        if (descritor >= 0)
            return std::unique_ptr<TArquivoExclusivo>(new TArquivoExclusivo(descritor, caminho));
        // Another workstation holds it: pause, in short steps so the box
        // stays alive, and ask whether the user gave up.
        for (int passo = 0; passo < 4; ++passo) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
            const TDesistencia& desistencia = arquivoexclusivo::Desistencia();
            if (desistencia && desistencia())
                return nullptr;
            QThread::msleep(50);
        }
    }
}

TArquivoExclusivo::TDesistencia TArquivoExclusivo::InstalaDesistencia(TDesistencia desistencia)
{
    TDesistencia anterior = std::move(arquivoexclusivo::Desistencia());
    arquivoexclusivo::Desistencia() = std::move(desistencia);
    return anterior;
}
