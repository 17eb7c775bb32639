#include "fraselempresa.h"

#include "empresadao.h"
#include "kxchecklist.h"
#include "kxdataset.h"
#include "kxfield.h"

#include <QGroupBox>
#include <QVBoxLayout>

TFraSelEmpresa::TFraSelEmpresa(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FraSelEmpresa"));
    auto* caixa = new QGroupBox(QStringLiteral("Empresas"), this);
    ListEmpresas = new TKxCheckList(caixa);
    ListEmpresas->setObjectName(QStringLiteral("ListEmpresas"));
    (new QVBoxLayout(caixa))->addWidget(ListEmpresas);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caixa);
    CarregaEmpresas();
}

void TFraSelEmpresa::CarregaEmpresas()
{
    ListEmpresas->clear();
    std::unique_ptr<TKxDataSet> empresas = TEmpresaDAO::SqlEmpresas(0).CriaQuery();
    empresas->Open();
    TKxField* codigo = empresas->FieldByName(QStringLiteral("Codigo"));
    TKxField* nome = empresas->FieldByName(QStringLiteral("Nome"));
    for (empresas->First(); !empresas->Eof(); empresas->Next()) {
        ListEmpresas->AddItem(codigo->AsString() + QLatin1Char(' ') + nome->AsString().trimmed());
        ListEmpresas->item(ListEmpresas->count() - 1)->setData(Qt::UserRole, codigo->AsLargeInt());
    }
}

QString TFraSelEmpresa::EmpresasSelecionadas() const
{
    QStringList chaves;
    for (int i = 0; i < ListEmpresas->count(); ++i)
        if (ListEmpresas->Checked(i))
            chaves << QString::number(ListEmpresas->item(i)->data(Qt::UserRole).toLongLong());
    return chaves.join(QLatin1Char(','));
}
