/*
 * Dialog that shows one questionnaire's header and its questions in ORDEMPERGUNTA order, and lets
 * the user swap a question's order number with its neighbour's. Both datasets come from the caller
 * and are only bound to data sources here, so they must outlive the dialog. Carrega reopens the
 * question query for the questionnaire's current record. Sobe and Desce edit and post rows in the
 * dataset, and Grava is the step that calls ApplyChanges. Ok simply accepts the dialog and does
 * not save.
 */
#include "manconsseqperguntas.h"

#include "campotelas.h"
#include "dmman.h"
#include "finregistro.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// The constructor ends with Carrega, so the list is already loaded when the caller shows the
// dialog.
TmanConsSeqPerguntas::TmanConsSeqPerguntas(QWidget* parent, TKxDataSet* questionario, TKxDataSet* perguntas)
    : QDialog(parent), m_questionario(questionario), m_perguntas(perguntas)
{
    setObjectName(QStringLiteral("manConsSeqPerguntas"));
    setWindowTitle(QStringLiteral("Consulta Sequência de Perguntas"));
    auto* dsQuestionario = new TKxDataSource(this);
    dsQuestionario->SetDataSet(m_questionario);
    auto* dsPerguntas = new TKxDataSource(this);
    dsPerguntas->SetDataSet(m_perguntas);
    auto* layout = new QVBoxLayout(this);
    auto* cabecalho = new QHBoxLayout;
    PK_QUESTIONARIO = TFinRegistro::Edit(this, "PK_QUESTIONARIO", QStringLiteral("Código"), dsQuestionario,
                                         "PK_QUESTIONARIO");
    DESCRICAO = TFinRegistro::Edit(this, "DESCRICAO", QStringLiteral("Nome do Questionário"), dsQuestionario,
                                   "DESCRICAO");
    // The header is display-only; the order column is the only thing this dialog changes.
    PK_QUESTIONARIO->SetReadOnly(true);
    DESCRICAO->SetReadOnly(true);
    cabecalho->addWidget(PK_QUESTIONARIO);
    cabecalho->addWidget(DESCRICAO, 1);
    layout->addLayout(cabecalho);
    auto* meio = new QHBoxLayout;
    dbgPerguntas = new TKxDbGrid(this);
    dbgPerguntas->setObjectName(QStringLiteral("dbgPerguntas"));
    dbgPerguntas->SetDataSource(dsPerguntas);
    // Both grid columns are read-only, so the order can only be changed through the arrow buttons.
    dbgPerguntas->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("ORDEMPERGUNTA"), QStringLiteral("Ordem"), 60)};
    dbgPerguntas->ColumnsChanged();
    meio->addWidget(dbgPerguntas, 1);
    auto* botoes = new QVBoxLayout;
    auto botao = [this, botoes](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        botoes->addWidget(b);
        return b;
    };
    btnSobe = botao("btnSobe", QStringLiteral("▲"), QStringLiteral("altera a sequência da pergunta de forma ascendente ..."));
    btnDesce = botao("btnDesce", QStringLiteral("▼"), QStringLiteral("altera a sequência da pergunta de forma descendente ..."));
    btnGrava = botao("btnGrava", QStringLiteral("Salvar"), QStringLiteral("salva as alterações das sequências de perguntas ..."));
    botoes->addStretch(1);
    meio->addLayout(botoes);
    layout->addLayout(meio, 1);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(QStringLiteral("retorna a tela anterior"));
    layout->addWidget(btnOk, 0, Qt::AlignRight);
    connect(btnSobe, &QToolButton::clicked, this, [this] { KxProtege([&] { Sobe(); }); });
    connect(btnDesce, &QToolButton::clicked, this, [this] { KxProtege([&] { Desce(); }); });
    connect(btnGrava, &QToolButton::clicked, this, [this] { KxProtege([&] { Grava(); }); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    Carrega();
}

void TmanConsSeqPerguntas::Carrega()
{
    try {
        // The questionnaire dataset is opened if needed, because its current record supplies the
        // key for the question query.
        if (!m_questionario->Active())
            m_questionario->Open();
        const QString chave = TCampoTelas::Texto(m_questionario, "PK_QUESTIONARIO");
        m_perguntas->Close();
        m_perguntas->SetCommandText(
            QStringLiteral("SELECT * FROM ALLPERGUNTA WHERE FK_QUESTIONARIO = :FK_QUESTIONARIO ORDER BY ORDEMPERGUNTA"));
        // An empty key is bound as -1 rather than letting toLongLong turn it into 0.
        m_perguntas->SetParamByName(QStringLiteral("FK_QUESTIONARIO"), chave.isEmpty() ? qint64(-1) : chave.toLongLong());
        m_perguntas->Open();
        // The local index re-sorts the rows after each posted swap, which keeps RecNo in step with
        // the order numbers that Sobe and Desce depend on.
        m_perguntas->SetIndexFieldNames(QStringLiteral("ORDEMPERGUNTA"));
    } catch (const EKxError& erro) {
        KxShowMessage(QStringLiteral("Erro na busca das perguntas do questionário !\r\n>> ") + erro.Message());
    }
}

// Nothing happens on an empty or closed list, or on the last row. Example: if the current question
// has order 3, the next row is set to 3 and the current one to posicao + 1 = 4. The neighbour's
// own value is not read, so orders 3 and 7 become 4 and 3.
void TmanConsSeqPerguntas::Desce()
{
    if (!m_perguntas->Active() || m_perguntas->IsEmpty() || m_perguntas->RecNo() >= m_perguntas->RecordCount())
        return;
    // The bookmark brings the cursor back to the moved question, both to write its new number and
    // to leave it selected at its new position, so repeated clicks keep moving the same question.
    const TKxBookmark atual = m_perguntas->GetBookmark();
    const int posicao = m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->AsInteger();
    m_perguntas->Next();
    m_perguntas->Edit();
    m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->SetAsInteger(posicao);
    m_perguntas->Post();
    m_perguntas->GotoBookmark(atual);
    m_perguntas->Edit();
    m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->SetAsInteger(posicao + 1);
    m_perguntas->Post();
    m_perguntas->GotoBookmark(atual);
}

// Mirror of Desce, skipped on the first row. Example: if the current question has order 5, the
// previous row is set to 5 and the current one to 4.
void TmanConsSeqPerguntas::Sobe()
{
    if (!m_perguntas->Active() || m_perguntas->IsEmpty() || m_perguntas->RecNo() <= 1)
        return;
    const TKxBookmark atual = m_perguntas->GetBookmark();
    const int posicao = m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->AsInteger();
    m_perguntas->Prior();
    m_perguntas->Edit();
    m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->SetAsInteger(posicao);
    m_perguntas->Post();
    m_perguntas->GotoBookmark(atual);
    m_perguntas->Edit();
    m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->SetAsInteger(posicao - 1);
    m_perguntas->Post();
    m_perguntas->GotoBookmark(atual);
}

// Every swap posted since the last save goes out in one ApplyChanges call. An error is shown here
// and not rethrown, so it does not reach the KxProtege wrapper in the button slot.
void TmanConsSeqPerguntas::Grava()
{
    try {
        m_perguntas->ApplyChanges();
    } catch (const EKxError& erro) {
        KxShowMessage(QStringLiteral("Erro na gravação das informações do questionário !\r\n>> ") + erro.Message());
    }
}
