#include "frmenviarboletodados.h"

#include "environmentpesist.h"
#include "kxconnection.h"
#include "kxdateutils.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmemo.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace frmenviarboletodados {

const QString Tipo = QStringLiteral("string");

TKxEdit* Edit(QWidget* parent, const char* nome, const QString& caption)
{
    auto* edit = new TKxEdit(parent);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(caption);
    return edit;
}

TKxMemo* Memo(QWidget* parent, const char* nome)
{
    auto* memo = new TKxMemo(parent);
    memo->setObjectName(QString::fromLatin1(nome));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

QStringList Linhas(const TKxMemo* memo)
{
    QStringList linhas;
    for (QTextBlock bloco = memo->document()->begin(); bloco.isValid(); bloco = bloco.next())
        linhas << bloco.text();
    // An empty memo has one empty block and no lines.
    if (linhas.size() == 1 && linhas.first().isEmpty())
        linhas.clear();
    return linhas;
}

}  // namespace frmenviarboletodados

TFrmEnviarBoletoDados::TFrmEnviarBoletoDados(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace frmenviarboletodados;
    setObjectName(QStringLiteral("FrmEnviarBoletoDados"));
    setWindowTitle(QStringLiteral("Dados Adicionais"));
    resize(560, 520);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Dados Adicionais"));
    Label2->hide();

    auto* grade = new QGridLayout;
    // Room above the edits for their captions.
    grade->setContentsMargins(0, 16, 0, 0);
    grade->setVerticalSpacing(22);
    dtprocessamento = Edit(tsBegin, "dtprocessamento", QStringLiteral("Data Processamento"));
    dtprocessamento->SetMascara(QStringLiteral("!99/99/9999;1; "));
    dtprocessamento->setMaxLength(10);
    dtprocessamento->SetValidEmpty(false);
    dtpdtprocessamento = new QDateEdit(tsBegin);
    dtpdtprocessamento->setObjectName(QStringLiteral("dtpdtprocessamento"));
    dtpdtprocessamento->setCalendarPopup(true);
    dtpdtprocessamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    localPagamento = Edit(tsBegin, "localPagamento", QStringLiteral("Local do pagamento"));
    especie = Edit(tsBegin, "especie", QStringLiteral("Espécie Doc."));
    grade->addWidget(dtprocessamento, 0, 0);
    grade->addWidget(dtpdtprocessamento, 0, 1, Qt::AlignLeft);
    grade->addWidget(localPagamento, 1, 0, 1, 2);
    grade->addWidget(especie, 2, 0);
    grade->setColumnStretch(1, 1);

    auto* pagina = static_cast<QVBoxLayout*>(tsBegin->layout());
    pagina->addLayout(grade);
    auto* lblInstrucoes = new QLabel(QStringLiteral("Instruções (máximo 4 linhas)"), tsBegin);
    lblInstrucoes->setObjectName(QStringLiteral("lblInstrucoes"));
    instrucoes = Memo(tsBegin, "instrucoes");
    instrucoes->setFixedHeight(78);
    auto* lblMensagens = new QLabel(QStringLiteral("Mensagens (máximo 17 linhas)"), tsBegin);
    lblMensagens->setObjectName(QStringLiteral("lblMensagens"));
    MmMsg = Memo(tsBegin, "MmMsg");
    pagina->addWidget(lblInstrucoes);
    pagina->addWidget(instrucoes);
    pagina->addWidget(lblMensagens);
    pagina->addWidget(MmMsg, 1);

    m_ambiente = new TEnvironmentPesist(this);

    dtprocessamento->OnExit = [this](QWidget*) { SaidaData(); };
    connect(dtpdtprocessamento, &QDateEdit::dateChanged, this, [this] { PickerMudou(); });
    // Finalizar: the base closes the page, then what the user typed is kept.
    connect(btnFinish, &QPushButton::clicked, this, [this] { Grava(); });
}

TFrmEnviarBoletoDados::~TFrmEnviarBoletoDados() = default;

void TFrmEnviarBoletoDados::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    Carrega();
}

void TFrmEnviarBoletoDados::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ambiente->Load();
    Carrega();
}

void TFrmEnviarBoletoDados::Carrega()
{
    const QVariant data = m_ambiente->ReadValue(QStringLiteral("DtProcessamento"));
    dtprocessamento->setText(data.isNull() ? KxDateToStr(GetDefaultConnection()->DATE()) : data.toString());
    QDate lida;
    if (KxTryStrToDate(dtprocessamento->text().trimmed(), &lida) && lida.isValid()) {
        m_sincronizando = true;
        dtpdtprocessamento->setDate(lida);
        m_sincronizando = false;
    }
    const QVariant local = m_ambiente->ReadValue(QStringLiteral("LocalPagamento"));
    if (!local.isNull())
        localPagamento->setText(local.toString());
    const QVariant especieDoc = m_ambiente->ReadValue(QStringLiteral("Especie"));
    if (!especieDoc.isNull())
        especie->setText(especieDoc.toString());
    QStringList linhas;
    for (int i = 0; i < 4; ++i) {
        const QVariant linha = m_ambiente->ReadValue(QStringLiteral("Instrucoes%1").arg(i));
        if (!linha.isNull())
            linhas << linha.toString();
    }
    instrucoes->clear();
    if (!linhas.isEmpty())
        instrucoes->setPlainText(linhas.join(QLatin1Char('\n')));
    const QVariant mensagens = m_ambiente->ReadValue(QStringLiteral("MemoMsg"));
    if (!mensagens.isNull())
        MmMsg->setPlainText(mensagens.toString());
}

void TFrmEnviarBoletoDados::Grava()
{
    using frmenviarboletodados::Tipo;
    m_ambiente->SetValue(QStringLiteral("LocalPagamento"), Tipo, localPagamento->text());
    m_ambiente->SetValue(QStringLiteral("Especie"), Tipo, especie->text());
    const QStringList linhas = frmenviarboletodados::Linhas(instrucoes);
    for (int i = 0; i < 4; ++i)
        m_ambiente->SetValue(QStringLiteral("Instrucoes%1").arg(i), Tipo, linhas.value(i));
    m_ambiente->SetValue(QStringLiteral("MemoMsg"), Tipo, MmMsg->toPlainText());
    m_ambiente->Save();
}

void TFrmEnviarBoletoDados::SaidaData()
{
    const QString texto = dtprocessamento->text().trimmed();
    QDate data;
    if (!KxTryStrToDate(texto, &data) || !data.isValid())
        throw EKxError(QStringLiteral("'%1' não é uma data válida").arg(texto));
    m_sincronizando = true;
    dtpdtprocessamento->setDate(data);
    m_sincronizando = false;
}

void TFrmEnviarBoletoDados::PickerMudou()
{
    if (m_sincronizando)
        return;
    dtprocessamento->setText(KxDateToStr(dtpdtprocessamento->date()));
}
