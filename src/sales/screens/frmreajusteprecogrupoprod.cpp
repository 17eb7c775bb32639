#include "frmreajusteprecogrupoprod.h"

#include "dmprecos.h"
#include "tabelaprecohandle.h"

#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TFrmReajustePrecoGrupoProd::TFrmReajustePrecoGrupoProd(int tabela, QWidget* parent)
    : QDialog(parent)
    , m_tabela(tabela)
{
    setObjectName(QStringLiteral("FrmReajustePrecoGrupoProd"));
    setWindowTitle(QStringLiteral("Reajuste de Preços por grupo de Produtos"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbGrupo = new QComboBox(this);
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    cbGrupo->addItem(QString(), QVariant());
    std::unique_ptr<TKxDataSet> grupos =
        OpenSQL(QStringLiteral("SELECT PK_GRUPOPROD, DESCRICAO FROM FATGRUPOPROD ORDER BY DESCRICAO"));
    for (grupos->First(); !grupos->Eof(); grupos->Next())
        cbGrupo->addItem(grupos->Fields(1)->AsString(), grupos->Fields(0)->AsInteger());
    edtPercDesc = new QLineEdit(this);
    edtPercDesc->setObjectName(QStringLiteral("edtPercDesc"));
    edtPercDesc->setText(QStringLiteral("0"));
    form->addRow(QStringLiteral("Grupo de Produtos"), cbGrupo);
    form->addRow(QStringLiteral("% Reajuste"), edtPercDesc);
    layout->addLayout(form);
    auto* botoes = new QHBoxLayout;
    btnReajustar = new QPushButton(QStringLiteral("Reajustar"), this);
    btnReajustar->setObjectName(QStringLiteral("btnReajustar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch(1);
    botoes->addWidget(btnReajustar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnReajustar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Reajustar();
        });
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmReajustePrecoGrupoProd::~TFrmReajustePrecoGrupoProd() = default;

void TFrmReajustePrecoGrupoProd::Executa(int TabPreco)
{
    TFrmReajustePrecoGrupoProd form(TabPreco);
    form.exec();
}

void TFrmReajustePrecoGrupoProd::Reajustar()
{
    const QVariant grupo = cbGrupo->currentData();
    const QString texto = edtPercDesc->text().trimmed();
    if (!grupo.isValid() || grupo.isNull() || texto == QLatin1String("0") || texto.isEmpty()) {
        Mensagem(QStringLiteral("Existem campos sem valor, verifique!"), 0);
        return;
    }
    TTabelaPrecoHandle::ReajustaPrecosGrupo(m_tabela, grupo.toInt(), TDmPrecos::LePercentual(texto));
    accept();
}
