#include "frmautorizacaoliberacaopedsaida.h"

#include "pedidosaidahandle.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmAutorizacaoLiberacaoPedSaida::TFrmAutorizacaoLiberacaoPedSaida(
    const QStringList& itens, qint64 pedido, QWidget* parent)
    : QDialog(parent)
    , m_pedido(pedido)
{
    setWindowTitle(QStringLiteral("Liberar Pedido de Venda"));
    setObjectName(QStringLiteral("FrmAutorizacaoLiberacaoPedSaida"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Itens fora da tolerância da tabela de preço:"), this));

    m_itens = new TKxDataSet(this);
    m_fonte = new TKxDataSource(this);
    TPedidoSaidaHandle::AbreItensForaDaTolerancia(m_itens, itens);
    m_fonte->SetDataSet(m_itens);
    m_grade = new TKxDbGrid(this);
    m_grade->SetDataSource(m_fonte);
    layout->addWidget(m_grade);

    auto* credenciais = new QFormLayout();
    m_login = new QLineEdit(this);
    m_login->setObjectName(QStringLiteral("edLogin"));
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("edSenha"));
    m_senha->setEchoMode(QLineEdit::Password);
    credenciais->addRow(QStringLiteral("Usuário"), m_login);
    credenciais->addRow(QStringLiteral("Senha"), m_senha);
    layout->addLayout(credenciais);

    auto* botoes = new QDialogButtonBox(this);
    QPushButton* liberar = botoes->addButton(QStringLiteral("&Liberar"), QDialogButtonBox::AcceptRole);
    liberar->setObjectName(QStringLiteral("btnLiberar"));
    botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    connect(botoes, &QDialogButtonBox::accepted, this, &TFrmAutorizacaoLiberacaoPedSaida::Confirma);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(botoes);
}

TFrmAutorizacaoLiberacaoPedSaida::~TFrmAutorizacaoLiberacaoPedSaida() = default;

void TFrmAutorizacaoLiberacaoPedSaida::Confirma()
{
    if (TPedidoSaidaHandle::ValidaLiberacaoSupervisor(m_login->text(), m_senha->text(), m_pedido)) {
        accept();
        return;
    }
    // The typed password is not kept for another try.
    m_senha->clear();
    Mensagem(TPedidoSaidaHandle::MsgUsuarioSenhaInvalidos);
}

bool TFrmAutorizacaoLiberacaoPedSaida::Executa(const QStringList& itens, qint64 pedido)
{
    TFrmAutorizacaoLiberacaoPedSaida dialogo(itens, pedido);
    return dialogo.exec() == QDialog::Accepted;
}
