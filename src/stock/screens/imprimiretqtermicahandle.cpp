#include "imprimiretqtermicahandle.h"

#include "etiqueta.h"
#include "kxexception.h"

#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

TImprimirEtqTermicaHandle::~TImprimirEtqTermicaHandle() { FechaPorta(); }

QString TImprimirEtqTermicaHandle::Dispositivo(const QString& porta) const
{
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]?)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dispositivo(QStringLiteral("^/dev/tty(S|USB|ACM)[0-9]{1,3}$"));
    const QString nome = porta.trimmed();
    const QRegularExpressionMatch m = com.match(nome);
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS") + QString::number(m.captured(1).toInt() - 1);
    if (dispositivo.match(nome).hasMatch())
        return nome;
    return QString();
}

void TImprimirEtqTermicaHandle::CarregaModelo()
{
    TEtiqueta etiqueta;
    etiqueta.Carrega(Modelo);
    Porta = etiqueta.PortaImpressora;
    Layout = etiqueta.LayoutZebra;
}

void TImprimirEtqTermicaHandle::Inicia()
{
    CarregaModelo();
    if (!AbrePorta() || !ConfiguraPorta() || !ConfiguraTempos()) {
        FechaPorta();
        throw EKxError(QStringLiteral("-Não foi possível abrir a porta ") + Porta + QLatin1Char('.'));
    }
}

bool TImprimirEtqTermicaHandle::AbrePorta()
{
    FechaPorta();
    const QString caminho = Dispositivo(Porta);
    if (caminho.isEmpty())
        return false;
    // An existing device only: never created, never a plain file.
    const int fd = ::open(caminho.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !::isatty(fd) || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool TImprimirEtqTermicaHandle::ConfiguraPorta()
{
    if (m_fd < 0)
        return false;
    termios tio {};
    if (::tcgetattr(m_fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    return ::tcsetattr(m_fd, TCSANOW, &tio) == 0;
}

bool TImprimirEtqTermicaHandle::ConfiguraTempos()
{
    if (m_fd < 0)
        return false;
    termios tio {};
    if (::tcgetattr(m_fd, &tio) != 0)
        return false;
    // Reads give back what is there at once (2 ms is below the tenth of a
    // second termios counts in); writes wait 5 ms + 5 ms a byte at most.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    m_escritaMultiplicador = 5;
    m_escritaConstante = 5;
    return ::tcsetattr(m_fd, TCSANOW, &tio) == 0;
}

void TImprimirEtqTermicaHandle::Escreve(const QByteArray& dados)
{
    const QString falha = QStringLiteral("-Não foi possível escrever na porta ") + Porta + QLatin1Char('.');
    if (m_fd < 0)
        throw EKxError(falha);
    qsizetype enviado = 0;
    int prazo = m_escritaConstante + m_escritaMultiplicador * int(dados.size());
    while (enviado < dados.size()) {
        pollfd p{m_fd, POLLOUT, 0};
        const int pronto = ::poll(&p, 1, prazo);
        if (pronto < 0 && errno == EINTR)
            continue;
        if (pronto <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            throw EKxError(falha);
        const ssize_t n = ::write(m_fd, dados.constData() + enviado, size_t(dados.size() - enviado));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            throw EKxError(falha);
        enviado += n;
    }
}

QString TImprimirEtqTermicaHandle::PreencheLayout(QString layout, bool pedido, const QString& numero,
                                                  const QString& codBarra, const QString& descricao,
                                                  const QString& cliente)
{
    const auto troca = [&layout](const char* marcador, const QString& valor) {
        layout.replace(QString::fromLatin1(marcador), valor, Qt::CaseInsensitive);
    };
    if (pedido) {
        troca("<%NumPedido%>", numero);
        troca("<%CodProd%>", codBarra);
        troca("<%ClienteLn1%>", cliente.mid(0, 38));
        troca("<%ClienteLn2%>", cliente.mid(38, 38));
    }
    troca("<%CodBarra%>", codBarra);
    troca("<%NomeProdLn1%>", descricao.mid(0, 38));
    troca("<%NomeProdLn2%>", descricao.mid(38, 38));
    return layout;
}

void TImprimirEtqTermicaHandle::ImprimeEtiquetaPedido(const QString& numero, const QString& codBarra,
                                                     int etiquetas, const QString& descricao,
                                                     const QString& cliente)
{
    CarregaModelo();
    Layout = PreencheLayout(Layout, true, numero, codBarra, descricao, cliente) + QStringLiteral("\r\n");
    const QByteArray dados = Layout.toUtf8();
    for (int i = 0; i < etiquetas; ++i)
        Escreve(dados);
}

void TImprimirEtqTermicaHandle::ImprimeEtiquetaProduto(const QString& codBarra, const QString& descricao)
{
    CarregaModelo();
    Layout = PreencheLayout(Layout, false, QString(), codBarra, descricao, QString()) + QStringLiteral("\r\n");
    Escreve(Layout.toUtf8());
}

void TImprimirEtqTermicaHandle::FechaPorta()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int TImprimirEtqTermicaHandle::QuantidadeEtiquetas(const TKxDecimal& quantidade)
{
    if (quantidade <= TKxDecimal(0, 0))
        return 0;
    const TKxDecimal inteira = quantidade.Rescaled(0);
    // Rescaled rounds half away from zero; a fraction left over is one label more.
    qint64 n = inteira.ToString().toLongLong();
    if (TKxDecimal::FromInt(n) < quantidade)
        ++n;
    return int(n);
}
