#pragma once

#include "business.h"
#include "sqlcomando.h"

class TFinApropPlanoGrupo;
class TFinApropPlanoAprop;
class TFinApropPlanoApropGrupo;

// An alternative appropriation plan: groups of its own (dotted codes), each
// placing appropriations one by one or through whole appropriation groups.
// The plan-aware reports read the placement through VIEW_APROPPLANOALTERNATIVO.
class TFinApropPlano : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { Pk_ApropPlano = 1, Descricao };

    Q_INVOKABLE explicit TFinApropPlano(QObject* owner = nullptr);
    ~TFinApropPlano() override;

    TFinApropPlanoGrupo* GetGrupos() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

class TFinApropPlanoGrupo : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { Pk_ApropPlanoGrupo = 1, Fk_ApropPlano, Codigo, Descricao };

    Q_INVOKABLE explicit TFinApropPlanoGrupo(QObject* owner = nullptr);
    ~TFinApropPlanoGrupo() override;

    TFinApropPlanoAprop* GetAprops() const;
    TFinApropPlanoApropGrupo* GetApropGrupos() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// An appropriation placed by itself in a plan group.
class TFinApropPlanoAprop : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { Pk_ApropPlanoAprop = 1, Fk_ApropPlanoGrupo, Fk_ApropFinan };

    Q_INVOKABLE explicit TFinApropPlanoAprop(QObject* owner = nullptr);
    ~TFinApropPlanoAprop() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// A whole appropriation group placed in a plan group.
class TFinApropPlanoApropGrupo : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { Pk_ApropPlanoApropGrupo = 1, Fk_ApropPlanoGrupo, Fk_ApropFinanGrupo };

    Q_INVOKABLE explicit TFinApropPlanoApropGrupo(QObject* owner = nullptr);
    ~TFinApropPlanoApropGrupo() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

class TFinApropPlanoDAO final {
public:
    TFinApropPlanoDAO() = delete;
    // The plan screen's search: "Código" and "Descrição".
    static TSqlComando SqlPesquisa();
};
