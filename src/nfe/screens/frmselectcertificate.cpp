#include "frmselectcertificate.h"

#include "kxexception.h"
#include "kxmessages.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

std::function<QString(QWidget*)> TfrmSelectCertificate::EscolheArquivo = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Certificado Digital A1"), QString(),
                                        QStringLiteral("Certificado A1 (*.pfx *.p12)"));
};

std::function<bool(QWidget*, QString*)> TfrmSelectCertificate::PedeSenha = [](QWidget* parent, QString* senha) {
    bool ok = false;
    *senha = QInputDialog::getText(parent, QStringLiteral("Certificado Digital A1"), QStringLiteral("Senha do certificado:"),
                                   QLineEdit::Password, QString(), &ok);
    return ok;
};

TfrmSelectCertificate::TfrmSelectCertificate(QWidget* parent) : TGRFrmPadrao(parent)
{
    Monta();
}

TfrmSelectCertificate::TfrmSelectCertificate(const TRepositorioCertificados& repositorio, QWidget* parent)
    : TGRFrmPadrao(parent), m_repositorio(repositorio)
{
    Monta();
}

TfrmSelectCertificate::~TfrmSelectCertificate() = default;

void TfrmSelectCertificate::Monta()
{
    setObjectName(QStringLiteral("frmSelectCertificate"));
    setWindowTitle(QStringLiteral("Selecione o certificado"));
    auto* layout = new QVBoxLayout(ClientArea());
    lbList = new QListWidget(this);
    lbList->setObjectName(QStringLiteral("lbList"));
    lbList->setWordWrap(true);
    lbList->setTextElideMode(Qt::ElideNone);
    layout->addWidget(lbList);

    // The bottom bar comes with its own row layout (a stretch): "Instalar" goes
    // before it, the closing buttons after it.
    auto* barra = static_cast<QHBoxLayout*>(pnlTop->layout());
    btnInstalar = new QPushButton(QStringLiteral("Instalar"), this);
    btnInstalar->setObjectName(QStringLiteral("btnInstalar"));
    btnSelecionar = new QPushButton(QStringLiteral("Selecionar"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnRemover = new QPushButton(QStringLiteral("Remover"), this);
    barra->insertWidget(0, btnInstalar);
    barra->addWidget(btnSelecionar);
    barra->addWidget(btnCancelar);
    barra->addWidget(btnRemover);
    resize(560, 320);

    connect(btnSelecionar, &QPushButton::clicked, this, [this] { SelecionarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { CancelarClick(); });
    connect(btnRemover, &QPushButton::clicked, this, [this] { RemoverClick(); });
    connect(btnInstalar, &QPushButton::clicked, this, [this] { InstalarClick(); });
    connect(lbList, &QListWidget::itemDoubleClicked, this, [this] { SelecionarClick(); });
    CarregaLista();
}

void TfrmSelectCertificate::CarregaLista()
{
    m_certificados = m_repositorio.Lista();
    lbList->clear();
    for (const TRepositorioCertificados::TInfo& info : m_certificados) {
        lbList->addItem(QStringLiteral("%1 - CNPJ %2 - válido de %3 até %4")
                            .arg(info.Nome, info.Cnpj.isEmpty() ? QStringLiteral("não informado") : info.Cnpj,
                                 info.ValidoDe.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")),
                                 info.ValidoAte.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))));
    }
    // Wide enough for the longest entry, within the display; what is still longer wraps, never cut.
    const int entrada = lbList->sizeHintForColumn(0) + 2 * lbList->frameWidth() + 40;
    const QScreen* tela = screen();
    const int limite = tela ? tela->availableGeometry().width() - 40 : 1000;
    if (entrada > lbList->width())
        resize(qMin(width() + entrada - lbList->width(), limite), height());
}

QString TfrmSelectCertificate::Selecionado() const
{
    const int linha = lbList->currentItem() && lbList->currentItem()->isSelected() ? lbList->currentRow() : -1;
    return linha >= 0 && linha < m_certificados.size() ? m_certificados[linha].Nome : QString();
}

QString TfrmSelectCertificate::SerieSelecionada() const
{
    const int linha = lbList->currentItem() && lbList->currentItem()->isSelected() ? lbList->currentRow() : -1;
    return linha >= 0 && linha < m_certificados.size() ? m_certificados[linha].Serie : QString();
}

void TfrmSelectCertificate::SelecionarClick()
{
    accept();
}

void TfrmSelectCertificate::RemoverClick()
{
    done(Ignore);
}

void TfrmSelectCertificate::CancelarClick()
{
    reject();
}

bool TfrmSelectCertificate::Instala(const QString& arquivo, const QString& senha)
{
    try {
        const TRepositorioCertificados::TInfo info = m_repositorio.Instala(arquivo, senha);
        CarregaLista();
        for (int i = 0; i < m_certificados.size(); ++i)
            if (m_certificados[i].Serie == info.Serie)
                lbList->setCurrentRow(i);
        return true;
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
}

void TfrmSelectCertificate::InstalarClick()
{
    const QString arquivo = EscolheArquivo ? EscolheArquivo(this) : QString();
    if (arquivo.isEmpty())
        return;
    QString senha;
    if (!PedeSenha || !PedeSenha(this, &senha))
        return;
    Instala(arquivo, senha);
    senha.fill(QLatin1Char(' '));
}
