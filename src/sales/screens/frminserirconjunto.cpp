#include "frminserirconjunto.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxfieldvalue.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "tabelapreco.h"
#include "tabelaprecodao.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace frminserirconjunto {

// Typed numbers: the quantity as typed, the value without its thousands dots.
TKxDecimal Le(const QString& texto, bool semMilhar)
{
    QString limpo = texto.trimmed();
    if (semMilhar)
        limpo.remove(QLatin1Char('.'));
    TKxDecimal valor;
    TKxDecimal::TryParse(limpo, &valor);
    return valor;
}

} // namespace frminserirconjunto

TFrmInserirConjunto::TFrmInserirConjunto(int tabPreco, qint64 cliFor, QWidget* parent)
    : QDialog(parent), m_tabPreco(tabPreco), m_cliFor(cliFor)
{
    setObjectName(QStringLiteral("FrmInserirConjunto"));
    setWindowTitle(QStringLiteral("Informe o conjunto desejado"));
    auto* grade = new QGridLayout(this);
    edtProduto = new TKxLocateCode(this);
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    edtProduto->SetCaption(QString::fromUtf8("Código"));
    edtProduto->LocateTable = QStringLiteral("FATPRODUTO");
    edtProduto->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
    edtProduto->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    edtProduto->SetLocateWhere(
        QStringLiteral(" (select count(1) from fatarvoreprod where fk_produto=pk_produto)>0 "));
    grade->addWidget(edtProduto, 0, 0, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Quantidade"), this), 1, 0);
    edtQtde = new QLineEdit(QStringLiteral("1"), this);
    edtQtde->setObjectName(QStringLiteral("edtQtde"));
    grade->addWidget(edtQtde, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Valor"), this), 2, 0);
    edtValor = new QLineEdit(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    grade->addWidget(edtValor, 2, 1);
    btnAdd = new QPushButton(QStringLiteral("Adicionar"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    grade->addWidget(btnAdd, 3, 1);
    connect(edtQtde, &QLineEdit::editingFinished, this, [this] { edtQtdeExit(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
}

TFrmInserirConjunto::~TFrmInserirConjunto() = default;

bool TFrmInserirConjunto::Executa(TKxDecimal& quantidade, TKxDecimal& valor, QString& produto, int tabPreco,
                                  qint64 cliFor)
{
    TFrmInserirConjunto dialogo(tabPreco, cliFor);
    dialogo.exec();
    if (!dialogo.m_ok)
        return false;
    quantidade = dialogo.Quantidade();
    valor = dialogo.Valor();
    produto = dialogo.Produto();
    return true;
}

TKxDecimal TFrmInserirConjunto::Quantidade() const
{
    return frminserirconjunto::Le(edtQtde->text(), false);
}

TKxDecimal TFrmInserirConjunto::Valor() const
{
    return frminserirconjunto::Le(edtValor->text(), true);
}

QString TFrmInserirConjunto::Produto() const
{
    return edtProduto->text().trimmed();
}

void TFrmInserirConjunto::edtQtdeExit()
{
    if (Produto().isEmpty())
        return;
    TTabelaPreco tabela;
    tabela.LoadByPk(m_tabPreco);
    const TKxDecimal preco = TTabelaPrecoDAO::GetPrecoVenda(&tabela, int(m_cliFor), Produto(), Quantidade());
    edtValor->setText(KxFormatDecimal(preco));
}

bool TFrmInserirConjunto::btnAddClick()
{
    m_ok = !Produto().isEmpty() && Valor() > TKxDecimal();
    if (!m_ok)
        Mensagem(QStringLiteral("Dados não informados, Nenhum item será adicionado."));
    accept();
    return m_ok;
}
