/*
 * Builds a three-page wizard that tells point-of-sale terminals to refresh. Showing the terminals
 * page fills the list from the Terminais hook, or from kova.ini when the hook is unset. Showing
 * the last page runs Envia, which opens one blocking TCP connection per selected terminal and
 * writes Mensagem to it. The static members are shared by every instance, so a test can replace
 * the terminal source, the timeout or both.
 */
#include "frmintegracaokovapdv.h"

#include "grfrmpadraowizardpaginas.h"
#include "kovaini.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTcpSocket>

std::function<QStringList()> TfrmIntegracaoKovaPDV::Terminais;
// Each connect, write and disconnect wait has its own limit, so an unreachable terminal delays the
// run by up to 5 s.
int TfrmIntegracaoKovaPDV::TempoConexaoMs = 5000;
const QByteArray TfrmIntegracaoKovaPDV::Mensagem = QByteArrayLiteral("Atualizando...\r\n");

TfrmIntegracaoKovaPDV::TfrmIntegracaoKovaPDV(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace wizardpaginas;
    setObjectName(QStringLiteral("frmIntegracaoKovaPDV"));
    setWindowTitle(QStringLiteral("Integração Kova -> PDV"));
    resize(560, 440);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Integração PDV"));
    Label2->setText(QStringLiteral("Atualização dos terminais de ponto de venda."));

    tsMicros = NovaPagina(Pages, QStringLiteral("Micros na Rede"), "tsMicros");
    Layout(tsMicros)->addWidget(
        new QLabel(QStringLiteral("Utilize a tecla Ctrl para selecionar mais de um terminal"), tsMicros));
    lstTerminais = new QListWidget(tsMicros);
    lstTerminais->setObjectName(QStringLiteral("lstTerminais"));
    lstTerminais->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Layout(tsMicros)->addWidget(lstTerminais, 1);
    btnTodos = new QPushButton(QStringLiteral("Todos"), tsMicros);
    btnTodos->setObjectName(QStringLiteral("btnTodos"));
    auto* linhaTodos = new QHBoxLayout;
    linhaTodos->addWidget(btnTodos);
    linhaTodos->addStretch(1);
    Layout(tsMicros)->addLayout(linhaTodos);
    auto* comunicacao = new QGroupBox(QString::fromUtf8("Configurações de Comunicação"), tsMicros);
    auto* linhaPorta = new QHBoxLayout(comunicacao);
    edtPorta = new QLineEdit(QStringLiteral("5000"), comunicacao);
    edtPorta->setObjectName(QStringLiteral("edtPorta"));
    // The validator limits typing to 1–65535, but an empty field can still be left, so Envia
    // checks the value again.
    edtPorta->setValidator(new QIntValidator(1, 65535, edtPorta));
    linhaPorta->addWidget(new QLabel(QStringLiteral("Porta"), comunicacao));
    linhaPorta->addWidget(edtPorta);
    linhaPorta->addStretch(1);
    Layout(tsMicros)->addWidget(comunicacao);
    connect(btnTodos, &QPushButton::clicked, this, [this] { TodosNenhum(); });

    tsConcluido = NovaPagina(Pages, QString::fromUtf8("Concluído"), "tsConcluido");
    Layout(tsConcluido)->addWidget(new QLabel(QStringLiteral("Terminais avisados."), tsConcluido));
    Layout(tsConcluido)->addStretch(1);
    // The page order is fixed here; PaginaExibida compares against tsMicros and tsConcluido.
    SetPaginas({tsBegin, tsMicros, tsConcluido});
}

TfrmIntegracaoKovaPDV::~TfrmIntegracaoKovaPDV() = default;

void TfrmIntegracaoKovaPDV::CarregaTerminais()
{
    QStringList nomes;
    if (Terminais) {
        nomes = Terminais();
    } else {
        // "a; ;b,,c" splits on ';' or ',' into "a", " ", "b", "c"; empty pieces are dropped by the
        // split, and the blank " " is dropped by the trim check.
        for (const QString& nome : TKovaIni::ReadValue(TKovaIni::SecaoPDV, QStringLiteral("Terminais"))
                                       .split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
            if (!nome.trimmed().isEmpty())
                nomes << nome.trimmed();
    }
    lstTerminais->clear();
    lstTerminais->addItems(nomes);
}

void TfrmIntegracaoKovaPDV::TodosNenhum()
{
    if (btnTodos->text() == QLatin1String("Todos")) {
        lstTerminais->selectAll();
        btnTodos->setText(QStringLiteral("Nenhum"));
    } else {
        lstTerminais->clearSelection();
        btnTodos->setText(QStringLiteral("Todos"));
    }
}

void TfrmIntegracaoKovaPDV::Envia()
{
    bool ok = false;
    const int porta = edtPorta->text().trimmed().toInt(&ok);
    // An empty field fails toInt (ok false), and "0" fails the range test. Either case throws
    // before any terminal is contacted.
    if (!ok || porta <= 0 || porta > 65535)
        throw EKxError(QString::fromUtf8("-Porta inválida."));
    for (int i = 0; i < lstTerminais->count(); ++i) {
        QListWidgetItem* item = lstTerminais->item(i);
        if (!item->isSelected())
            continue;
        // The socket is local to one iteration, so each terminal gets its own connection, which is
        // closed before the next one is opened.
        QTcpSocket cliente;
        cliente.connectToHost(item->text(), quint16(porta));
        if (cliente.waitForConnected(TempoConexaoMs)) {
            cliente.write(Mensagem);
            cliente.waitForBytesWritten(TempoConexaoMs);
            cliente.disconnectFromHost();
            // disconnectFromHost can finish at once when nothing is pending; waiting then is
            // skipped because the socket is already unconnected.
            if (cliente.state() != QAbstractSocket::UnconnectedState)
                cliente.waitForDisconnected(TempoConexaoMs);
        } else {
            ::Mensagem(QStringLiteral("Erro ao conectar..."));
        }
        // abort drops whatever remains of the connection, whether or not it succeeded, before the
        // socket is destroyed.
        cliente.abort();
    }
}

void TfrmIntegracaoKovaPDV::PaginaExibida(QWidget* sheet)
{
    // Page changes are ignored until FormAtivado() reports true, so building the pages does not
    // load terminals or send messages.
    if (!FormAtivado())
        return;
    if (sheet == tsMicros)
        KxProtege([this] { CarregaTerminais(); });
    else if (sheet == tsConcluido)
        KxProtege([this] { Envia(); });
}
