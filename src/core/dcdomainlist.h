#pragma once

#include "dcdomain.h"
#include "dcobjectchildlist.h"

#include <QDateTime>
#include <QString>

// The dictionary's domains, stored together as the object "DOMAINS". Starts with
// the built-in domains, which stay until a stored list replaces them. The masks
// and decimals of the three standard domains are cached here, so that rounding
// never searches the list.
class TDCDomainList : public TDCObjectList<TDCDomain> {
public:
    explicit TDCDomainList(TGRObject* boss = nullptr);

    // Without regard to case; nil when none.
    TDCDomain* FindByName(const QString& name) const;
    TDCDomain* AddDomain(const QString& name, quint8 dataType, const QString& mask, int length, int decimals,
                         bool allowLength, bool allowScale);
    void AddBuiltIns();

    // Replaces every domain, built-ins included. Throws EKxError when the text
    // has no "Domains" element (and then keeps the list as it was).
    void LoadFromXML(const QString& text);
    QString SaveToXML() const;

    // The domain's mask; without one, "#,###,###,###,##0" and its decimals, which
    // the domain then keeps as its mask.
    QString GetDomainMask(const QString& name);
    // The domain's decimals; 2 when they are 0 or the domain does not exist.
    int GetDomainDecimals(const QString& name) const;

    // Reads the masks and decimals of QTD_PADRAO, VALOR_PADRAO and DECIMAL again.
    void RefreshMasks();

    QString UpdateUser;
    QDateTime UpdateDate;
    int Version = 0;

    QString MaskValor;
    int DecimalsValor = 0;
    QString MaskQtd;
    int DecimalsQtd = 0;
    QString MaskDecimal;
    int DecimalsDecimal = 0;
};
