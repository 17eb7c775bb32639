#include "manmunicipios.h"

#include "dmlocal.h"
#include "formlauncher.h"
#include "formpadraogeral.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "screenregistry.h"

#include <QDialog>
#include <QGridLayout>
#include <QPushButton>

#include <memory>

namespace manmunicipios {

const QString kIssProduto = QStringLiteral("TfrmMunicipioProduto");

}  // namespace manmunicipios

TManMunicipios::TManMunicipios(QWidget* parent)
    : TManLocalPadrao(parent, &TDmLocal::qMunicipios, QStringLiteral("PK_MUNICIPIO"), QStringLiteral("PK_MUNICIPIO"))
{
    setObjectName(QStringLiteral("ManMunicipios"));
    SetCaption(QStringLiteral("Municípios"));

    LookUpForm1->SetSQL({QStringLiteral(
        "SELECT PK_Municipio, PK_Municipio AS Codigo, Municipio, FK_Uf AS Estado, FK_UF FROM AllMunicipio")});
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,MUNICIPIO,ESTADO");
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",MUNICIPIO\"Município\",ESTADO\"Estado\"");

    auto* grid = new QGridLayout(pnlEdit);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [this](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(pnlEdit);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(DS);
        e->SetDataField(field);
        return e;
    };
    PK_MUNICIPIO = edit("PK_MUNICIPIO", QStringLiteral("Código"), QStringLiteral("PK_MUNICIPIO"));
    PK_MUNICIPIO->SetReadOnly(true);
    PK_MUNICIPIO->setEnabled(false);
    Municipio = edit("Municipio", QStringLiteral("Nome"), QStringLiteral("MUNICIPIO"));
    FK_UF = new TKxLocateCode(pnlEdit);
    FK_UF->setObjectName(QStringLiteral("FK_UF"));
    FK_UF->SetCaption(QStringLiteral("Estado"));
    FK_UF->LocateTable = QStringLiteral("ALLUF");
    FK_UF->SetLocateKeyField(QStringLiteral("PK_UF"));
    FK_UF->SetLocateSearchFields(QStringLiteral("ESTADO"));
    FK_UF->SetDataSource(DS);
    FK_UF->SetDataField(QStringLiteral("FK_UF"));
    CodIr = edit("CodIr", QStringLiteral("Código IR"), QStringLiteral("CODIR"));
    CodIbge = edit("CodIbge", QStringLiteral("Código IBGE"), QStringLiteral("CODIBGE"));
    CodIbge->SetMascara(QStringLiteral("99-99999"));
    CodGia = edit("CodGia", QStringLiteral("Código GIA"), QStringLiteral("CODGIA"));
    CodZfm = edit("CodZfm", QStringLiteral("Código ZFM"), QStringLiteral("CODZFM"));
    AliqIss = edit("AliqIss", QStringLiteral("Aliquota ISS"), QStringLiteral("ALIQISS"));
    btnIssProduto = new QPushButton(QStringLiteral("Definir Aliquota de Iss Por Produtos"), KxPagDados);
    btnIssProduto->setObjectName(QStringLiteral("btnIssProduto"));
    connect(btnIssProduto, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnIssProdutoClick();
        });
    });
    grid->addWidget(PK_MUNICIPIO, 0, 0);
    grid->addWidget(Municipio, 1, 0, 1, 3);
    grid->addWidget(FK_UF, 2, 0, 1, 3);
    grid->addWidget(CodIr, 3, 0);
    grid->addWidget(CodIbge, 3, 1);
    grid->addWidget(CodGia, 3, 2);
    grid->addWidget(CodZfm, 4, 0);
    grid->addWidget(AliqIss, 4, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(5, 1);
    if (auto* dados = KxPagDados->layout())
        dados->addWidget(btnIssProduto);

    // The rates belong to a stored municipality: not while it is being edited.
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaBotaoIss(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { AtualizaBotaoIss(); };
}

TManMunicipios::~TManMunicipios()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

void TManMunicipios::FormShow()
{
    TManLocalPadrao::FormShow();
    btnIssProduto->setVisible(TScreenRegistry::IsRegistered(manmunicipios::kIssProduto));
    AtualizaBotaoIss();
}

void TManMunicipios::AtualizaBotaoIss()
{
    TKxDataSet* q = DataSetCadastro();
    btnIssProduto->setEnabled(q->Active() && !q->IsEmpty() && q->State() == dsBrowse);
}

void TManMunicipios::btnIssProdutoClick()
{
    TKxDataSet* q = DataSetCadastro();
    const TScreenRegistry::TEntry* entry = TScreenRegistry::Find(manmunicipios::kIssProduto);
    if (!entry || !q->Active() || q->IsEmpty() || q->State() != dsBrowse)
        return;
    std::unique_ptr<QWidget> form(entry->Create(this));
    form->setProperty("pk_municipio", q->FieldByName(QStringLiteral("PK_MUNICIPIO"))->AsInteger());
    auto* padrao = qobject_cast<TFormPadraoGeral*>(form.get());
    if (padrao) {
        padrao->SetDireitos(Direitos());
        padrao->CreateForm();
    }
    if (auto* dialog = qobject_cast<QDialog*>(form.get()))
        KxExecModal(dialog);
    if (padrao)
        padrao->DestroyForm();
}

QVector<TManLocalPadrao::TRegra> TManMunicipios::Regras()
{
    return {
        RegraVazio(Municipio, QStringLiteral("MUNICIPIO"), Municipio->Caption()),
        RegraVazio(FK_UF, QStringLiteral("FK_UF"), FK_UF->Caption()),
    };
}

void TManMunicipios::IniciouEdicao(bool)
{
    Foca(Municipio);
}
