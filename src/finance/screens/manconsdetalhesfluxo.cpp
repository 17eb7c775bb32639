#include "manconsdetalhesfluxo.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdateutils.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "qrelfluxo.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace manconsdetalhesfluxoimpl {

// Only moving between the rows: the tables are read-only copies.
TKxToolNavigator* Navegador(QWidget* pai, TKxDataSet* ds, const char* nome)
{
    auto* nav = new TKxToolNavigator(pai);
    nav->setObjectName(QString::fromLatin1(nome));
    nav->SetKxDataSet(ds);
    for (int botao : {nbNovo, nbEditar, nbDeletar, nbDivider1, nbGravar, nbCancelar, nbDivider2})
        if (QAction* a = nav->Buttons(botao))
            a->setVisible(false);
    return nav;
}

TKxDbGrid* Grade(QWidget* pai, TKxDataSet* ds, const char* nome, QObject* dono)
{
    auto* fonte = new TKxDataSource(dono);
    fonte->SetDataSet(ds);
    fonte->AutoEdit = false;
    auto* g = new TKxDbGrid(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->SetDataSource(fonte);
    return g;
}

} // namespace manconsdetalhesfluxoimpl

TmanConsDetalhesFluxo::TmanConsDetalhesFluxo(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("manConsDetalhesFluxo"));
    setWindowTitle(QStringLiteral("Consulta Detalhes do Fluxo"));
    resize(760, 520);
    qFluxoAnaliticoCReceber_PorBanco = new TKxDataSet(this);
    qFluxoAnaliticoCReceber_PorBanco->Name = QStringLiteral("qFluxoAnaliticoCReceber_PorBanco");
    qFluxoAnaliticoCPagar_PorBanco = new TKxDataSet(this);
    qFluxoAnaliticoCPagar_PorBanco->Name = QStringLiteral("qFluxoAnaliticoCPagar_PorBanco");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("à Receber"), this));
    KxDbGrid4 = manconsdetalhesfluxoimpl::Grade(this, qFluxoAnaliticoCReceber_PorBanco, "KxDbGrid4", this);
    layout->addWidget(KxDbGrid4, 1);
    navReceber = manconsdetalhesfluxoimpl::Navegador(this, qFluxoAnaliticoCReceber_PorBanco, "navReceber");
    layout->addWidget(navReceber);
    layout->addWidget(new QLabel(QStringLiteral("à Pagar"), this));
    KxDbGrid5 = manconsdetalhesfluxoimpl::Grade(this, qFluxoAnaliticoCPagar_PorBanco, "KxDbGrid5", this);
    layout->addWidget(KxDbGrid5, 1);
    navPagar = manconsdetalhesfluxoimpl::Navegador(this, qFluxoAnaliticoCPagar_PorBanco, "navPagar");
    layout->addWidget(navPagar);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(QStringLiteral("seleciona valor do saldo atual"));
    layout->addWidget(btnOk, 0, Qt::AlignRight);

    KxDbGrid4->OnBeforeMask = [this](TKxField* f, QColor& c, QString& t, bool s, const TKxDbGridColumn& col) {
        KxDbGrid4BeforeMask(f, c, t, s, col);
    };
    KxDbGrid5->OnBeforeMask = [this](TKxField* f, QColor& c, QString& t, bool s, const TKxDbGridColumn& col) {
        KxDbGrid5BeforeMask(f, c, t, s, col);
    };
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
}

TmanConsDetalhesFluxo::~TmanConsDetalhesFluxo() = default;

void TmanConsDetalhesFluxo::Filtra(TKxDataSet* ds, TKxClientDataSet* origem)
{
    TQRelFluxo::CopiaDados(origem, ds);
    ds->SetFiltered(false);
    ds->SetFilter(QStringLiteral("DATA = '") + KxDateToStr(m_data) + QLatin1Char('\''));
    ds->SetFiltered(true);
    if (!ds->Active())
        ds->Open();
    ds->First();
}

void TmanConsDetalhesFluxo::CarregaDetalhes(TKxClientDataSet* receber, TKxClientDataSet* pagar, const QDate& data)
{
    m_data = data;
    Filtra(qFluxoAnaliticoCReceber_PorBanco, receber);
    Filtra(qFluxoAnaliticoCPagar_PorBanco, pagar);
    for (TKxDbGrid* g : {KxDbGrid4, KxDbGrid5}) {
        g->Rebind();
        g->RebuildColumns();
    }
}

void TmanConsDetalhesFluxo::btnOkClick()
{
    close();
}

void TmanConsDetalhesFluxo::KxDbGrid4BeforeMask(TKxField* field, QColor&, QString& text, bool,
                                                const TKxDbGridColumn& column)
{
    const QString nome = column.FieldName.toUpper();
    TKxClientDataSet* ds = field->DataSet();
    auto grade = ds == qFluxoAnaliticoCReceber_PorBanco ? KxDbGrid4 : KxDbGrid5;
    const QVariant valor = grade->MaskRow() >= 0 ? ds->ValueAt(grade->MaskRow(), field->Index()) : field->Value();
    if (nome == QLatin1String("VALOR")) {
        text = valor.isNull() ? QString() : FormatByMask(qrelfluxo::kMascara, valor.toDouble());
        return;
    }
    QString tabela, chave;
    if (nome == QLatin1String("FK_APROPFINAN")) {
        tabela = QStringLiteral("FINAPROPFINAN");
        chave = QStringLiteral("PK_APROPFINAN");
    } else if (nome == QLatin1String("FK_CENTROCUSTO")) {
        tabela = QStringLiteral("CONCENTROCUSTO");
        chave = QStringLiteral("PK_CENTROCUSTO");
    } else {
        return;
    }
    text = qrelfluxo::Descricao(tabela, chave, valor);
}
