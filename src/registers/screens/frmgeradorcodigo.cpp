#include "frmgeradorcodigo.h"

#include "codificador.h"
#include "frmtabelascodificador.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxprotege.h"
#include "kxsearchsql.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmGeradorCodigo::TFrmGeradorCodigo(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("FrmGeradorCodigo"));
    setWindowTitle(QStringLiteral("Gerador de código"));
    const auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        return e;
    };
    lbOrigem = edit("lbOrigem");
    lbTipo = edit("lbTipo");
    lbMarca = edit("lbMarca");
    lbItem = edit("lbItem");
    lbResultado = edit("lbResultado");
    LookUpForm = Pesquisa("LookUpForm", TCodificador::Origem, QStringLiteral("Origem"), lbOrigem);
    LookUpForm1 = Pesquisa("LookUpForm1", TCodificador::Tipo, QStringLiteral("Tipo"), lbTipo);
    LookUpForm2 = Pesquisa("LookUpForm2", TCodificador::Marca, QStringLiteral("Marca"), lbMarca);
    LookUpForm3 = Pesquisa("LookUpForm3", TCodificador::Item, QStringLiteral("Item"), lbItem);
    btn1 = new QPushButton(QStringLiteral("Gerar >>>"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn2 = new QPushButton(QStringLiteral("Tabelas"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    Button1 = new QPushButton(QStringLiteral("Copiar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* grade = new QGridLayout(this);
    const struct {
        const char* Caption;
        QLineEdit* Edit;
        TLookUpForm* Busca;
    } partes[] = {{"Origem", lbOrigem, LookUpForm},
                  {"Tipo", lbTipo, LookUpForm1},
                  {"Marca", lbMarca, LookUpForm2},
                  {"Item", lbItem, LookUpForm3}};
    int linha = 0;
    for (const auto& parte : partes) {
        grade->addWidget(new QLabel(QString::fromLatin1(parte.Caption), this), linha, 0);
        grade->addWidget(parte.Edit, linha, 1);
        grade->addWidget(parte.Busca, linha, 2);
        ++linha;
    }
    grade->addWidget(btn1, linha, 1);
    grade->addWidget(new QLabel(QStringLiteral("Novo código"), this), ++linha, 0);
    grade->addWidget(lbResultado, linha, 1, 1, 2);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    botoes->addWidget(btn2);
    botoes->addWidget(Button1);
    grade->addLayout(botoes, ++linha, 0, 1, 3);

    connect(btn1, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btn1Click();
        });
    });
    connect(btn2, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btn2Click();
        });
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmGeradorCodigo::~TFrmGeradorCodigo()
{
    if (m_tabelas) {
        m_tabelas->hide();
        m_tabelas->DestroyForm();
        delete m_tabelas;
    }
}

TLookUpForm* TFrmGeradorCodigo::Pesquisa(const char* nome, int tabela, const QString& parte, QLineEdit* destino)
{
    auto* busca = new TLookUpForm(this);
    busca->setObjectName(QString::fromLatin1(nome));
    busca->ReturnFromField = parte;
    busca->SetShowFilters(false);
    busca->AutoExec = true;
    busca->BeforeExecute = [tabela, parte](TLookUpForm* sender) {
        const TSqlComando comando = TCodificador::SqlParte(tabela, parte);
        sender->SetSQL({comando.Sql});
        TKxSearchParam& param = sender->Parameters().ParamByName(QStringLiteral("TIPO"));
        param.DataType = ftInteger;
        param.Value = tabela;
    };
    busca->AfterExecute = [tabela, destino](TLookUpForm* sender) {
        if (!sender->Cancelado)
            destino->setText(TCodificador::FormataParte(tabela, sender->ValorSelecionado));
    };
    return busca;
}

void TFrmGeradorCodigo::btn1Click()
{
    for (const QLineEdit* parte : {lbOrigem, lbTipo, lbMarca, lbItem})
        if (parte->text().isEmpty())
            return;
    const QString prefixo = lbOrigem->text() + lbTipo->text() + lbMarca->text() + lbItem->text();
    m_resultado = TCodificador::GeraCodigo(TKxConnection::GetDefault(), prefixo);
    lbResultado->setText(m_resultado);
}

void TFrmGeradorCodigo::btn2Click()
{
    if (!m_tabelas) {
        m_tabelas = new TFrmTabelasCodificador(this);
        m_tabelas->setWindowFlag(Qt::Window);
        m_tabelas->SetDireitos(Direitos());
        m_tabelas->CreateForm();
    }
    m_tabelas->show();
    m_tabelas->raise();
}
