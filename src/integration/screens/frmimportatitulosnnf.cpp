/*
 * Builds a two-page wizard that imports receivable or payable titles from a text file. The first
 * page takes the file and two choices: the title kind and the search mode. PodeAvancar refuses the
 * processing page while the file does not exist. Showing that page runs Processa, which hands each
 * non-blank line to a fresh TIntegFinanceiroHandle and logs the line number and the result text.
 */
#include "frmimportatitulosnnf.h"

#include "integfinanceirohandle.h"

#include "grfrmpadraowizardpaginas.h"
#include "kxcp1252.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>

TFrmImportaTitulosNNF::TFrmImportaTitulosNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace wizardpaginas;
    setObjectName(QStringLiteral("FrmImportaTitulosNNF"));
    setWindowTitle(QStringLiteral("Importar Titulos"));
    resize(700, 480);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Importar Titulos"));
    Label2->setText(QStringLiteral("Seleciona o arquivo."));

    auto* linhaArquivo = new QHBoxLayout;
    edtArquivo = new QLineEdit(tsBegin);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    btnArquivo = new QToolButton(tsBegin);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    btnArquivo->setText(QStringLiteral("..."));
    linhaArquivo->addWidget(edtArquivo, 1);
    linhaArquivo->addWidget(btnArquivo);
    // Layout is the page's own layout, so these rows stack under Label2 in the order they are
    // added.
    Layout(tsBegin)->addLayout(linhaArquivo);
    connect(btnArquivo, &QToolButton::clicked, this, [this] {
        const QString nome = QFileDialog::getOpenFileName(this, QStringLiteral("Seleciona o arquivo."), edtArquivo->text(),
                                                          QStringLiteral("Texto (*.txt)"));
        // A cancelled dialog returns an empty name, which leaves the typed path unchanged.
        if (!nome.isEmpty())
            edtArquivo->setText(nome);
    });

    auto* tipo = new QGroupBox(QStringLiteral("Tipo"), tsBegin);
    rbReceber = new QRadioButton(QStringLiteral("Receber"), tipo);
    rbReceber->setObjectName(QStringLiteral("rbReceber"));
    rbReceber->setChecked(true);
    rbPagar = new QRadioButton(QStringLiteral("Pagar"), tipo);
    rbPagar->setObjectName(QStringLiteral("rbPagar"));
    auto* tipos = new QHBoxLayout(tipo);
    tipos->addWidget(rbReceber);
    tipos->addWidget(rbPagar);
    tipos->addStretch();
    Layout(tsBegin)->addWidget(tipo);

    auto* pesquisa = new QGroupBox(QStringLiteral("Pesquisa por: "), tsBegin);
    rbReferencia = new QRadioButton(QStringLiteral("Referência"), pesquisa);
    rbReferencia->setObjectName(QStringLiteral("rbReferencia"));
    rbReferencia->setChecked(true);
    rbCnpj = new QRadioButton(QStringLiteral("CPF / CNPJ"), pesquisa);
    rbCnpj->setObjectName(QStringLiteral("rbCnpj"));
    rbCodigo = new QRadioButton(QStringLiteral("Código"), pesquisa);
    rbCodigo->setObjectName(QStringLiteral("rbCodigo"));
    auto* modos = new QHBoxLayout(pesquisa);
    modos->addWidget(rbReferencia);
    modos->addWidget(rbCnpj);
    modos->addWidget(rbCodigo);
    modos->addStretch();
    Layout(tsBegin)->addWidget(pesquisa);
    Layout(tsBegin)->addStretch();

    // The processing page follows tsBegin; PaginaExibida keys on this pointer to start the import.
    tbsProc = NovaPagina(Pages, QStringLiteral("Processando..."), "tbsProc");
    memLog = new QPlainTextEdit(tbsProc);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    Layout(tbsProc)->addWidget(memLog);
}

TFrmImportaTitulosNNF::~TFrmImportaTitulosNNF() = default;

// Only the move onto the processing page is checked; any other page change passes.
bool TFrmImportaTitulosNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tbsProc && !QFile::exists(edtArquivo->text())) {
        Mensagem(QStringLiteral("-Arquivo não encontrado."));
        return false;
    }
    return true;
}

void TFrmImportaTitulosNNF::PaginaExibida(QWidget* sheet)
{
    if (sheet != tbsProc)
        return;
    // Processa throws EKxError for an unreadable or oversized file; running it inside KxProtege
    // keeps that from leaving the page handler.
    KxProtege([this] { Processa(); });
}

void TFrmImportaTitulosNNF::Processa()
{
    // A title file is a few thousand lines; anything far larger is not one.
    constexpr qint64 kTamanhoMaximo = 64 * 1024 * 1024;
    QFile arquivo(edtArquivo->text());
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("-Não foi possível abrir o arquivo ") + edtArquivo->text());
    if (arquivo.size() > kTamanhoMaximo)
        throw EKxError(QStringLiteral("-O arquivo ") + edtArquivo->text() + QStringLiteral(" é grande demais para um arquivo de títulos."));
    // The bytes are decoded as CP1252. "\r\n" is listed first so a CRLF pair makes one break, not
    // an empty line between two.
    QStringList linhas = KxCp1252Decode(arquivo.readAll()).split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    arquivo.close();
    // A file ending in a newline gives a trailing empty piece: "a\r\nb\n" splits to ["a","b",""]
    // and becomes two lines.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    // Back and Next stay disabled for the run, and only Finish is enabled once the loop has ended.
    DesabilitaBotoes({bwVoltar, bwAvancar});
    memLog->clear();
    memLog->appendPlainText(QStringLiteral("Iniciando processo..."));
    const int pesquisa = rbCodigo->isChecked() ? TIntegFinanceiroHandle::PorCodigo
                         : rbCnpj->isChecked() ? TIntegFinanceiroHandle::PorCnpj
                                               : TIntegFinanceiroHandle::PorReferencia;
    const bool receber = rbReceber->isChecked();
    int numero = 0;
    for (const QString& linha : linhas) {
        // The count goes up before the blank check, so logged numbers match the file's own line
        // numbers even when blank lines are skipped.
        ++numero;
        if (linha.trimmed().isEmpty())
            continue;
        QString resultado;
        // A new handle is made for each line, so no state carries from one line to the next.
        TIntegFinanceiroHandle handle(pesquisa);
        if (receber)
            handle.ImportaReceber(linha, resultado);
        else
            handle.ImportaPagar(linha, resultado);
        memLog->appendPlainText(QStringLiteral("Linha: %1 - %2").arg(numero).arg(resultado));
        // Lets the log repaint between lines, because the loop runs on the GUI thread.
        QCoreApplication::processEvents();
    }
    memLog->appendPlainText(QStringLiteral("Processo Finalizado..."));
    HabilitaBotoes({bwFinalizar});
}
