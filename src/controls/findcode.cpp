#include "findcode.h"

#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbeditcustom.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "lookupform.h"

#include <QLineEdit>

namespace findcode {

// Drops a leading "and" (any case) of a condition.
QString DropLeadingAnd(const QString& condition)
{
    QString text = condition.trimmed();
    if (text.left(3).compare(QLatin1String("and"), Qt::CaseInsensitive) == 0
        && (text.size() == 3 || text.at(3).isSpace() || text.at(3) == QLatin1Char('(')))
        text = text.mid(3).trimmed();
    return text;
}

// The program's search form, when no other is installed.
bool RunLookUpForm(const TKxLookupRequest& request, QVariant& result)
{
    TLookUpForm form;
    form.hide();
    if (request.Connection)
        form.SetConnection(request.Connection);
    form.SetSQL({request.Sql});
    form.DefaultField = request.DefaultColumn;
    form.DefaultSearch = request.DefaultSearch;
    form.ReturnFromField = request.ReturnColumn;
    form.TitulosColunas = request.ColumnTitles;
    form.AutoExec = request.AutoSearch;
    form.Execute();
    if (form.Cancelado)
        return false;
    result = form.ValorSelecionado;
    return true;
}

} // namespace findcode

TFindCode::TFindCode(QObject* owner)
    : QObject(owner)
{
}

TFindCode::TLookupFormHook& TFindCode::LookupFormHook()
{
    static TLookupFormHook hook = findcode::RunLookUpForm;
    return hook;
}

QString TFindCode::KeyColumn() const
{
    if (!PKTable.trimmed().isEmpty())
        return PKTable.trimmed();
    QString bound = FieldReturn ? FieldReturn->DataField().trimmed().toUpper() : QString();
    const int at = bound.indexOf(QLatin1String("FK"));
    if (at >= 0)
        bound.remove(at, 2);
    return QStringLiteral("PK") + bound;
}

void TFindCode::SetReturnValue(const QVariant& value)
{
    if (!FieldReturn)
        return;
    TKxField* field = FieldReturn->GetField();
    if (!field)
        return;
    QVariant typed = value;
    switch (field->DataType()) {
    case ftString:
    case ftMemo:
        typed = value.toString();
        break;
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftBCD:
    case ftFMTBcd:
        typed = value.toLongLong();
        break;
    default:
        break;
    }
    if (auto* locate = qobject_cast<TKxLocateCode*>(FieldReturn.data())) {
        locate->SetValorCampo(typed);
        return;
    }
    TKxDataSource* source = FieldReturn->DataSource();
    if (source && source->AutoEdit && field->DataSet()->State() == dsBrowse)
        source->Edit();
    field->SetValue(typed);
}

void TFindCode::Executa()
{
    m_searchFormOpened = false;
    const QString key = KeyColumn();
    const QString alias = AliasPk.trimmed().isEmpty() ? QStringLiteral("Codigo") : AliasPk.trimmed();
    const QString text = FieldFind ? FieldFind->text().trimmed() : QString();

    if (!text.isEmpty() && QueryUse && QueryUse->Active() && QueryUse->FindField(FieldTable)
        && QueryUse->Locate(FieldTable, text, loCaseInsensitive)) {
        SetReturnValue(QueryUse->FieldByName(key)->Value());
        return;
    }

    const QString keyAs = key + QStringLiteral(" as \"") + alias + QLatin1Char('"');
    TKxDataSet query;
    query.SetConnection(Connection ? Connection.data() : TKxConnection::GetDefault());
    if (!CommandText.trimmed().isEmpty()) {
        query.SetCommandText(CommandText);
    } else {
        QString condition;
        if (!text.isEmpty())
            condition = FieldTable + QStringLiteral(" Like :TEXTO");
        condition = findcode::DropLeadingAnd(condition + QLatin1Char(' ') + Where);
        query.SetCommandText(QStringLiteral("Select ") + FieldTable + QLatin1Char(',') + keyAs + QStringLiteral(" from ")
                             + TableUse + (condition.isEmpty() ? QString() : QStringLiteral(" Where ") + condition));
    }
    if (query.ParamNames().contains(QStringLiteral("TEXTO")))
        query.SetParamByName(QStringLiteral("TEXTO"), QLatin1Char('%') + text + QLatin1Char('%'));
    query.Open();

    if (query.RecordCount() == 1 && !text.isEmpty()) {
        SetReturnValue(query.FieldByName(alias)->Value());
    } else if (query.RecordCount() > 1 || text.isEmpty()) {
        TKxLookupRequest request;
        if (!CommandText.trimmed().isEmpty()) {
            request.Sql = CommandText;
        } else {
            const QString where = findcode::DropLeadingAnd(Where);
            request.Sql = QStringLiteral("Select ") + keyAs + QLatin1Char(',') + FieldTable
                          + (ColumnTable.trimmed().isEmpty() ? QString() : QLatin1Char(',') + ColumnTable.trimmed())
                          + QStringLiteral(" from ") + TableUse
                          + (where.isEmpty() ? QString() : QStringLiteral(" Where ") + where);
        }
        request.DefaultColumn = FieldTable;
        request.DefaultSearch = text;
        request.ReturnColumn = alias;
        request.ColumnTitles = ColumnTitles;
        request.AutoSearch = true;
        request.Connection = Connection;
        m_searchFormOpened = true;
        QVariant result;
        if (LookupFormHook() && LookupFormHook()(request, result)) {
            SetReturnValue(result);
            if (AfterSetField)
                AfterSetField(this);
        }
    } else {
        auto* edit = qobject_cast<TKxEdit*>(FieldFind.data());
        if (edit && !edit->ValidEmpty()) {
            edit->clear();
            Mensagem(edit->ValidMessage());
            edit->setFocus(Qt::OtherFocusReason);
            throw EKxAbort();
        }
    }
    if (FieldFind && FieldFind->text().trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        FieldFind->clear();
}
