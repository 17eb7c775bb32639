/*
 * Dialog that takes a template path and a destination path and hands both, with the caller's
 * contract, to TContratoManutencaoHandle::GerarDocumentoWord. The two static entry points build it
 * on the main window, set either the TContrato or the pair of data sets together with the mode,
 * and run it modally. btnExecutarClick checks the paths, generates the document, and accepts only
 * after generation returns. Both file pickers go through the replaceable EscolheArquivo.
 */
#include "frmgerarcontratoword.h"

#include "contratomanutencaohandle.h"

#include "formlauncher.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// destino chooses a save dialog for the output and otherwise an open dialog for the template; both
// use one filter, and a cancel returns an empty string that leaves the edit unchanged.
std::function<QString(QWidget* parent, bool destino)> TfrmGerarContratoWord::EscolheArquivo =
    [](QWidget* parent, bool destino) {
        const QString filtro = QStringLiteral("Documentos (*.docx *.odt);;Word (*.docx);;OpenDocument (*.odt)");
        return destino ? QFileDialog::getSaveFileName(parent, QStringLiteral("Arquivo de destino"), QString(), filtro)
                       : QFileDialog::getOpenFileName(parent, QStringLiteral("Arquivo modelo de origem"), QString(),
                                                      filtro);
    };

TfrmGerarContratoWord::TfrmGerarContratoWord(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGerarContratoWord"));
    setWindowTitle(QString::fromUtf8("Geração de contrato no Word"));
    auto* grade = new QGridLayout(this);
    grade->addWidget(new QLabel(QStringLiteral("Arquivo modelo de origem"), this), 0, 0, 1, 2);
    edtModelo = new QLineEdit(this);
    edtModelo->setObjectName(QStringLiteral("edtModelo"));
    btnModelo = new QToolButton(this);
    btnModelo->setObjectName(QStringLiteral("btnModelo"));
    btnModelo->setText(QStringLiteral("..."));
    grade->addWidget(edtModelo, 1, 0);
    grade->addWidget(btnModelo, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Arquivo de destino"), this), 2, 0, 1, 2);
    edtDestino = new QLineEdit(this);
    edtDestino->setObjectName(QStringLiteral("edtDestino"));
    btnDestino = new QToolButton(this);
    btnDestino->setObjectName(QStringLiteral("btnDestino"));
    btnDestino->setText(QStringLiteral("..."));
    grade->addWidget(edtDestino, 3, 0);
    grade->addWidget(btnDestino, 3, 1);
    auto* botoes = new QHBoxLayout;
    btnExecutar = new QPushButton(QStringLiteral("&Executar"), this);
    btnExecutar->setObjectName(QStringLiteral("btnExecutar"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    botoes->addStretch(1);
    botoes->addWidget(btnExecutar);
    botoes->addWidget(btnFechar);
    grade->addLayout(botoes, 4, 0, 1, 2);
    resize(520, 170);
    connect(btnModelo, &QToolButton::clicked, this, [this] {
        const QString nome = EscolheArquivo ? EscolheArquivo(this, false) : QString();
        if (!nome.isEmpty())
            edtModelo->setText(nome);
    });
    connect(btnDestino, &QToolButton::clicked, this, [this] {
        const QString nome = EscolheArquivo ? EscolheArquivo(this, true) : QString();
        if (!nome.isEmpty())
            edtDestino->setText(nome);
    });
    // The run goes through KxProtege, so an exception from generation skips accept() and the
    // dialog is not accepted.
    connect(btnExecutar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnExecutarClick(); }); });
    // Fechar rejects, so the modal run ends without generating anything.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmGerarContratoWord::~TfrmGerarContratoWord() = default;

void TfrmGerarContratoWord::btnExecutarClick()
{
    // Stays disabled when a check stops the run: the dialog is opened again to retry.
    btnExecutar->setEnabled(false);
    const QString modelo = edtModelo->text();
    // The template must name an existing regular file; the message shows the text as typed,
    // untrimmed.
    if (modelo.trimmed().isEmpty() || !QFileInfo(modelo.trimmed()).isFile()) {
        Mensagem(QStringLiteral("O Documento ") + modelo + QString::fromUtf8(" não foi encontrado!"), 0);
        edtModelo->setFocus();
        return;
    }
    // Compares the untrimmed texts, so it catches only identical spelling; the canonical-path
    // check below covers other spellings of the same file.
    if (modelo == edtDestino->text()) {
        edtModelo->setFocus();
        Mensagem(QString::fromUtf8("Os nomes dos arquivos de origem e destino devem ser diferentes !"), 0);
        return;
    }
    const QString destino = edtDestino->text().trimmed();
    if (destino.isEmpty()) {
        Mensagem(QString::fromUtf8("Obrigatório informar o nome do arquivo !"), 0);
        edtDestino->setFocus();
        return;
    }
    // The same file under another spelling is refused too: the copy would
    // overwrite the template before reading it.
    if (QFileInfo(destino).exists() && QFileInfo(destino).canonicalFilePath() == QFileInfo(modelo.trimmed()).canonicalFilePath()) {
        edtModelo->setFocus();
        Mensagem(QString::fromUtf8("Os nomes dos arquivos de origem e destino devem ser diferentes !"), 0);
        return;
    }
    // Any answer but IDYES to the overwrite question sends focus back to the destination field
    // without generating.
    if (QFileInfo::exists(destino) &&
        Pergunta(QString::fromUtf8("Arquivo de destino já existe, o mesmo irá ser sobreposto, confirma ?")) != IDYES) {
        edtDestino->setFocus();
        return;
    }
    // The mode goes in as the flag Modo == 1. Executa fills only Contrato and ExecutaServico only
    // the data sets, so the other arguments stay null.
    TContratoManutencaoHandle::GerarDocumentoWord(modelo.trimmed(), destino, Contrato, Modo == 1, DataSetContrato,
                                                  DataSetItens);
    accept();
}

void TfrmGerarContratoWord::Executa(TContrato* contrato, int modo)
{
    // A dialog on the stack, parented to the main window; its result is not read after KxExecModal
    // returns.
    TfrmGerarContratoWord dialogo(KxMainWindow());
    dialogo.Contrato = contrato;
    dialogo.Modo = modo;
    KxExecModal(&dialogo);
}

void TfrmGerarContratoWord::ExecutaServico(TKxDataSet* contrato, TKxDataSet* itens, int modo)
{
    TfrmGerarContratoWord dialogo(KxMainWindow());
    dialogo.DataSetContrato = contrato;
    dialogo.DataSetItens = itens;
    dialogo.Modo = modo;
    KxExecModal(&dialogo);
}
