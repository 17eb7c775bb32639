#include "nfsetelas.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxedit.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>

#include <exception>

namespace nfsetelas {

namespace {
const QString kFormato = QStringLiteral("dd/MM/yyyy");
}

void Protegido(const std::function<void()>& passo)
{
    KxProtege([&] {
        passo();
    });
}

void CriaData(QWidget* pai, QFormLayout* form, const QString& rotulo, TKxEdit*& edit, QDateEdit*& picker,
              const QDate& data)
{
    auto* linha = new QHBoxLayout;
    edit = new TKxEdit(pai);
    edit->SetMascara(QStringLiteral("!99/99/9999;1; "));
    edit->setMaxLength(10);
    edit->setMaximumWidth(100);
    edit->setText(data.toString(kFormato));
    picker = new QDateEdit(data, pai);
    picker->setDisplayFormat(kFormato);
    picker->setCalendarPopup(true);
    linha->addWidget(edit);
    linha->addWidget(picker);
    linha->addStretch(1);
    form->addRow(rotulo, linha);
    TKxEdit* e = edit;
    QDateEdit* p = picker;
    QObject::connect(p, &QDateEdit::dateChanged, e, [e](const QDate& d) { e->setText(d.toString(kFormato)); });
    QObject::connect(e, &QLineEdit::editingFinished, p, [e, p] {
        const QDate d = DataDe(e);
        if (d.isValid())
            p->setDate(d);
    });
}

QDate DataDe(const TKxEdit* edit)
{
    return QDate::fromString(edit->text().trimmed(), kFormato);
}

bool DataVazia(const TKxEdit* edit)
{
    QString texto = edit->text();
    texto.remove(QLatin1Char('/'));
    return texto.trimmed().isEmpty();
}

void CriaSerie(QObject* dono, TKxDataSet*& serie, TKxDataSource*& fonte)
{
    serie = new TKxDataSet(dono);
    TKxFieldDef campo;
    campo.Name = QStringLiteral("FK_SERIENOTA");
    campo.DataType = ftString;
    campo.Size = 5;
    serie->FieldDefs() = {campo};
    serie->CreateDataSet();
    serie->Append();
    fonte = new TKxDataSource(dono);
    fonte->SetDataSet(serie);
}

TKxLocateCode* CriaLocalizaSerie(QWidget* pai, const QString& nome, TKxDataSource* fonte)
{
    auto* localiza = new TKxLocateCode(pai);
    localiza->setObjectName(nome);
    localiza->LocateTable = QStringLiteral("FatSerieNota");
    localiza->SetLocateKeyField(QStringLiteral("pk_serienota"));
    localiza->SetLocateSearchFields(QStringLiteral("Descricao"));
    localiza->SetLocateDisplayField(QStringLiteral("Descricao"));
    localiza->SetDataSource(fonte);
    localiza->SetDataField(QStringLiteral("FK_SERIENOTA"));
    return localiza;
}

} // namespace nfsetelas
