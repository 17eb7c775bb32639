#include "frmdescrprodedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace frmdescrprodedit {

// The memo holds up to its size: what is typed or pasted past it is cut.
void LimitaMemo(QPlainTextEdit* memo, int tamanho)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, tamanho] {
        const QString texto = memo->toPlainText();
        if (texto.length() <= tamanho)
            return;
        const QSignalBlocker bloqueio(memo);
        memo->setPlainText(texto.left(tamanho));
        QTextCursor cursor = memo->textCursor();
        cursor.movePosition(QTextCursor::End);
        memo->setTextCursor(cursor);
    });
}

} // namespace frmdescrprodedit

TfrmDescrProdEdit::TfrmDescrProdEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDescrProdEdit"));
    setWindowTitle(QStringLiteral("Descricao do Produto"));
    resize(520, 300);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("Descrição Detalhada"), this));
    edtDescricao = new QPlainTextEdit(this);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    frmdescrprodedit::LimitaMemo(edtDescricao, TamanhoDetalhada);
    layout->addWidget(edtDescricao, 1);
    layout->addWidget(new QLabel(QString::fromUtf8("Descrição Reduzida"), this));
    edtDescricaoRed = new QLineEdit(this);
    edtDescricaoRed->setObjectName(QStringLiteral("edtDescricaoRed"));
    edtDescricaoRed->setMaxLength(TamanhoReduzida);
    layout->addWidget(edtDescricaoRed);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancelar = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelar->setObjectName(QStringLiteral("btnCancel"));
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmDescrProdEdit::~TfrmDescrProdEdit() = default;

bool EditaDescricaoProduto(QString& descricao, QString& descricaoRed, bool bloqueiaReduzida)
{
    TfrmDescrProdEdit dialogo;
    dialogo.edtDescricao->setPlainText(descricao);
    dialogo.edtDescricaoRed->setText(descricaoRed);
    dialogo.edtDescricaoRed->setEnabled(!bloqueiaReduzida);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    descricao = dialogo.edtDescricao->toPlainText();
    descricaoRed = dialogo.edtDescricaoRed->text();
    return true;
}
