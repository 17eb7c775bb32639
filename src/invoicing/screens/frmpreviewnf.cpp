#include "frmpreviewnf.h"

#include "kxprotege.h"
#include "mergedlayoutmatricprinter.h"
#include "formlauncher.h"
#include "kxexception.h"
#include "kxmessages.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

std::function<QString(QWidget* parent)> TFrmPreviewNF::EscolheDestino = [](QWidget* parent) {
    QFileDialog dialogo(parent, QStringLiteral("Salvar arquivo"), QString(), QStringLiteral("Texto (*.txt)"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(QStringLiteral("txt"));
    dialogo.selectFile(QStringLiteral("Nota.txt"));
    return dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty() ? dialogo.selectedFiles().first()
                                                                                      : QString();
};

std::function<void(TFrmPreviewNF& dialogo)> TFrmPreviewNF::Mostra;

TFrmPreviewNF::TFrmPreviewNF(const QString& arquivo, QWidget* parent) : QDialog(parent), m_arquivo(arquivo)
{
    setObjectName(QStringLiteral("FrmPreviewNF"));
    setWindowTitle(QStringLiteral("Preview de Nota Fiscal"));
    edtTexto = new QPlainTextEdit(this);
    edtTexto->setObjectName(QStringLiteral("edtTexto"));
    edtTexto->setReadOnly(true);
    edtTexto->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fonte(QStringLiteral("Monospace"));
    fonte.setStyleHint(QFont::TypeWriter);
    edtTexto->setFont(fonte);
    btnSalvar = new QPushButton(QStringLiteral("Salvar Arquivo"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtTexto);
    layout->addWidget(btnSalvar);
    QFile file(m_arquivo);
    if (file.open(QIODevice::ReadOnly)) {
        QStringDecoder decoder("Windows-1252");
        edtTexto->setPlainText(decoder.isValid() ? decoder.decode(file.readAll()) : QString::fromLatin1(file.readAll()));
    }
    connect(btnSalvar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            const QString destino = EscolheDestino ? EscolheDestino(this) : QString();
            if (!destino.isEmpty())
                SalvaComo(destino);
        });
    });
}

TFrmPreviewNF::~TFrmPreviewNF() = default;

QString TFrmPreviewNF::ArquivoPreview()
{
    return TMergedLayoutMatricPrinter::ArquivoNota();
}

bool TFrmPreviewNF::SalvaComo(const QString& destino)
{
    // Written beside the destination first, so a failure never leaves half a file there.
    const QString temporario = destino + QStringLiteral(".tmp");
    QFile::remove(temporario);
    if (!QFile::copy(m_arquivo, temporario))
        throw EKxError(QString::fromUtf8("-Não foi possível salvar o arquivo %1.").arg(destino));
    QFile::remove(destino);
    if (!QFile::rename(temporario, destino)) {
        QFile::remove(temporario);
        throw EKxError(QString::fromUtf8("-Não foi possível salvar o arquivo %1.").arg(destino));
    }
    return true;
}

void TFrmPreviewNF::Executa()
{
    const QString arquivo = ArquivoPreview();
    {
        TFrmPreviewNF dialogo(arquivo);
        if (Mostra)
            Mostra(dialogo);
        else
            KxExecModal(&dialogo);
    }
    QFile::remove(arquivo);
}
