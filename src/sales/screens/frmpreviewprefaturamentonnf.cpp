#include "frmpreviewprefaturamentonnf.h"

#include "kxexception.h"
#include "kxmemo.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

std::function<QString(QWidget*, const QString&)> TFrmPreviewPreFaturamentoNNF::PedeArquivo =
    [](QWidget* owner, const QString& titulo) { return QFileDialog::getSaveFileName(owner, titulo); };

TFrmPreviewPreFaturamentoNNF::TFrmPreviewPreFaturamentoNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmPreviewPreFaturamentoNNF"));
    setWindowTitle(QStringLiteral("Preview do Pre-Faturamento"));
    resize(760, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Preview do Pre-Faturamento"));

    auto* layout = new QVBoxLayout(tsBegin);
    Memo1 = new TKxMemo(tsBegin);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The text was laid out in columns for a text printer.
    Memo1->setFont(QFont(QStringLiteral("Monospace")));
    layout->addWidget(Memo1);
    btnSalvar = new QPushButton(QStringLiteral("Salvar em Arquivo"), tsBegin);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    layout->addWidget(btnSalvar, 0, Qt::AlignRight);
    connect(btnSalvar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            SalvarEmArquivo();
        });
    });
}

TFrmPreviewPreFaturamentoNNF::~TFrmPreviewPreFaturamentoNNF()
{
    ApagaArquivo();
}

void TFrmPreviewPreFaturamentoNNF::Executa(const QString& arquivo)
{
    TFrmPreviewPreFaturamentoNNF form;
    form.SetArquivo(arquivo);
    form.CreateForm();
    form.exec();
}

void TFrmPreviewPreFaturamentoNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    QFile file(m_arquivo);
    if (!file.open(QIODevice::ReadOnly)) {
        Memo1->clear();
        return;
    }
    const QByteArray dados = file.readAll();
    // Text-printer files of older installations are in the Windows code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(dados);
    if (utf8.hasError())
        texto = QString::fromLatin1(dados);
    Memo1->setPlainText(texto);
}

void TFrmPreviewPreFaturamentoNNF::SalvarEmArquivo()
{
    const QString destino = PedeArquivo ? PedeArquivo(this, QStringLiteral("Salvar Preview em aquivo.")) : QString();
    if (destino.isEmpty())
        return;
    QStringList linhas = Memo1->toPlainText().split(QLatin1Char('\n'));
    // A text ending in a line break has no empty line after it.
    if (linhas.size() > 1 && linhas.constLast().isEmpty())
        linhas.removeLast();
    QSaveFile file(destino);
    if (!file.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(destino, file.errorString()));
    for (const QString& linha : linhas)
        file.write((linha + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(destino, file.errorString()));
}

void TFrmPreviewPreFaturamentoNNF::done(int result)
{
    ApagaArquivo();
    TGRFrmPadraoWizard::done(result);
}

void TFrmPreviewPreFaturamentoNNF::ApagaArquivo()
{
    if (!m_arquivo.isEmpty() && QFile::exists(m_arquivo))
        QFile::remove(m_arquivo);
}
