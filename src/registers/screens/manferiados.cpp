#include "manferiados.h"

#include "dmlocal.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QVBoxLayout>

TmanFeriados::TmanFeriados(QWidget* parent)
    : TManLocalPadrao(parent, &TDmLocal::qFeriado, QStringLiteral("FK_MUNICIPIO"), QStringLiteral("PK_MUNICIPIO"))
{
    setObjectName(QStringLiteral("manFeriados"));
    SetCaption(QStringLiteral("Feriados"));

    LookUpForm1->SetSQL({QStringLiteral("SELECT DISTINCT PK_Municipio, Municipio FROM ViewAllFeriado")});
    LookUpForm1->TitulosColunas = QStringLiteral("PK_MUNICIPIO\"Código\",MUNICIPIO\"Município\"");

    auto* grid = new QGridLayout(pnlEdit);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    FK_MUNICIPIO = new TKxLocateCode(pnlEdit);
    FK_MUNICIPIO->setObjectName(QStringLiteral("FK_MUNICIPIO"));
    FK_MUNICIPIO->SetCaption(QStringLiteral("Município"));
    FK_MUNICIPIO->LocateTable = QStringLiteral("ALLMUNICIPIO");
    FK_MUNICIPIO->SetLocateKeyField(QStringLiteral("PK_MUNICIPIO"));
    FK_MUNICIPIO->SetLocateSearchFields(QStringLiteral("MUNICIPIO"));
    FK_MUNICIPIO->SetDataSource(DS);
    FK_MUNICIPIO->SetDataField(QStringLiteral("FK_MUNICIPIO"));
    FK_MUNICIPIO->OnExit = [this](QWidget*) { MunicipioSaida(); };
    Data = new TLabelDBEdit(pnlEdit);
    Data->setObjectName(QStringLiteral("Data"));
    Data->SetCaption(QStringLiteral("Data"));
    Data->SetMascara(QStringLiteral("!99/99/0000;1; "));
    Data->SetDataSource(DS);
    Data->SetDataField(QStringLiteral("DATA"));
    Descricao = new TLabelDBEdit(pnlEdit);
    Descricao->setObjectName(QStringLiteral("Descricao"));
    Descricao->SetCaption(QStringLiteral("Descrição"));
    Descricao->SetDataSource(DS);
    Descricao->SetDataField(QStringLiteral("DESCRICAO"));
    grid->addWidget(FK_MUNICIPIO, 0, 0, 1, 2);
    grid->addWidget(Data, 1, 0);
    grid->addWidget(Descricao, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    grdFeriados = new TKxDbGrid(KxPagDados);
    grdFeriados->setObjectName(QStringLiteral("grdFeriados"));
    for (const auto& [field, title, width] :
         {std::tuple{"DATA", "Data", 100}, std::tuple{"DESCRICAO", "Descrição", 400}}) {
        TKxDbGridColumn column;
        column.FieldName = QString::fromLatin1(field);
        column.Title = QString::fromUtf8(title);
        column.Width = width;
        column.ReadOnly = true;
        grdFeriados->Columns().append(column);
    }
    grdFeriados->SetDataSource(DS);
    grdFeriados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (auto* dados = qobject_cast<QVBoxLayout*>(KxPagDados->layout())) {
        dados->setStretchFactor(pnlEdit, 0);
        dados->addWidget(grdFeriados, 1);
    }
}

TmanFeriados::~TmanFeriados() = default;

void TmanFeriados::FormDestroy()
{
    TManLocalPadrao::FormDestroy();
    Dm()->qFeriadoFixo->Close();
}

void TmanFeriados::AbreFeriados(int municipio)
{
    m_municipio = municipio;
    TKxDataSet* q = DataSetCadastro();
    q->Close();
    q->SetParamByName(QStringLiteral("FK_MUNICIPIO"), municipio);
    q->Open();
}

void TmanFeriados::AbreDados(const QString& chave)
{
    if (!Dm()->qFeriadoFixo->Active())
        Dm()->qFeriadoFixo->Open();
    AbreFeriados(ValorParametro(chave).toInt());
}

void TmanFeriados::FechaDados()
{
    DataSetCadastro()->Close();
}

void TmanFeriados::IniciouEdicao(bool novo)
{
    grdFeriados->setEnabled(false);
    FK_MUNICIPIO->setEnabled(novo);
    if (novo) {
        if (m_municipio > 0)
            DataSetCadastro()->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsInteger(m_municipio);
        Foca(FK_MUNICIPIO);
    } else {
        Foca(Data);
    }
}

void TmanFeriados::TerminouEdicao()
{
    grdFeriados->setEnabled(true);
    FK_MUNICIPIO->setEnabled(true);
}

void TmanFeriados::MunicipioSaida()
{
    if (!Inserindo())
        return;
    TKxDataSet* q = DataSetCadastro();
    TKxField* field = q->FieldByName(QStringLiteral("FK_MUNICIPIO"));
    if (field->IsNull() || field->AsInteger() == 0 || field->AsInteger() == m_municipio)
        return;
    const int municipio = field->AsInteger();
    q->Cancel();
    AbreFeriados(municipio);
    q->Insert();
    q->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsInteger(municipio);
    Foca(Data);
}

bool TmanFeriados::FeriadoFixo() const
{
    TKxDataSet* fixos = Dm()->qFeriadoFixo;
    TKxField* data = DataSetCadastro()->FieldByName(QStringLiteral("DATA"));
    if (data->IsNull() || !fixos->Active())
        return false;
    const QString diaMes = data->AsDateTime().date().toString(QStringLiteral("dd/MM"));
    for (fixos->First(); !fixos->Eof(); fixos->Next()) {
        if (fixos->FieldByName(QStringLiteral("PK_FERIADOFIXO"))->AsString().trimmed() == diaMes)
            return true;
    }
    return false;
}

bool TmanFeriados::FeriadoRepetido() const
{
    TKxDataSet* q = DataSetCadastro();
    TKxField* municipio = q->FieldByName(QStringLiteral("FK_MUNICIPIO"));
    TKxField* data = q->FieldByName(QStringLiteral("DATA"));
    if (municipio->IsNull() || data->IsNull())
        return false;
    const QVariant outro = KxLocateInfo(q->Connection(), QStringLiteral("ALLFERIADO"),
                                        {QStringLiteral("FK_MUNICIPIO"), QStringLiteral("DATA")},
                                        {municipio->AsInteger(), data->AsDateTime().date()},
                                        {QStringLiteral("PK_FERIADO")});
    if (outro.isNull() || !outro.isValid())
        return false;
    return outro.toList().value(0).toLongLong() != q->FieldByName(QStringLiteral("PK_FERIADO"))->AsLargeInt();
}

QVector<TManLocalPadrao::TRegra> TmanFeriados::Regras()
{
    TKxDataSet* q = DataSetCadastro();
    return {
        RegraVazio(FK_MUNICIPIO, QStringLiteral("FK_MUNICIPIO"), QStringLiteral("Município")),
        RegraVazio(Data, QStringLiteral("DATA"), QStringLiteral("Data")),
        {Data, [this] { return FeriadoFixo(); },
         [] { Mensagem(QStringLiteral("Este feriado é fixo e já esta cadastrado no Sistema!"), 0); }},
        // One holiday per municipality and date: the data set's own field error tells the user.
        {Data, [this] { return FeriadoRepetido(); },
         [q] {
             if (q->OnFieldsError)
                 q->OnFieldsError(q->FieldByName(QStringLiteral("DATA")));
         }},
        RegraVazio(Descricao, QStringLiteral("DESCRICAO"), QStringLiteral("Descricao")),
    };
}
