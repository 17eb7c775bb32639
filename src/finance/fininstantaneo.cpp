#include "fininstantaneo.h"

#include "fincampos.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

TfinInstantaneo::TfinInstantaneo(TKxDataSet* ds, const QStringList& campos) : m_ds(ds)
{
    for (const QString& campo : campos) {
        if (TKxField* f = ds->FindField(campo))
            m_valores.append({campo, f->Value()});
    }
}

void TfinInstantaneo::Restaura()
{
    try {
        if (m_ds->State() == dsEdit)
            m_ds->Cancel();
        bool muda = false;
        for (const auto& [campo, valor] : m_valores)
            muda = muda || m_ds->FieldByName(campo)->Value() != valor;
        if (!muda)
            return;
        fincampos::Edita(m_ds);
        for (const auto& [campo, valor] : m_valores) {
            TKxField* f = m_ds->FieldByName(campo);
            if (valor.isNull())
                f->Clear();
            else
                f->SetValue(valor);
        }
        fincampos::Posta(m_ds);
    } catch (const EKxError&) {
        // The failure being reported matters more than this one.
    }
}
