/*
 * Keeps one state per thread that every TRegistrosEscopo on that thread shares: a nesting depth, a
 * count of outermost openings, and the keyed objects and values. Nested scopes only move the
 * depth, and only the close of the outermost clears the state. The vector owns the objects while
 * the hash holds raw pointers to them.
 */
#include "registrosescopo.h"

#include <QHash>

#include <vector>

namespace {

struct TEstadoEscopo {
    int Profundidade = 0;
    quint64 Aberturas = 0;
    QHash<QString, QObject*> PorChave;
    QHash<QString, QVariant> Valores;
    // In reading order, deleted last first.
    std::vector<std::unique_ptr<QObject>> Objetos;
};

TEstadoEscopo& Estado()
{
    // thread_local, so an object stored on one thread is never found from another.
    thread_local TEstadoEscopo estado;
    return estado;
}

} // namespace

TRegistrosEscopo::TRegistrosEscopo()
{
    TEstadoEscopo& estado = Estado();
    // Only outermost openings are counted: opening A (depth 0 to 1) gives 1, a nested B adds
    // nothing, and after both close a new C gives 2.
    if (estado.Profundidade++ == 0)
        ++estado.Aberturas;
}

TRegistrosEscopo::~TRegistrosEscopo()
{
    TEstadoEscopo& estado = Estado();
    if (--estado.Profundidade > 0)
        return;
    estado.PorChave.clear();
    estado.Valores.clear();
    // Taken out first: a destructor that asks for a register finds no scope.
    std::vector<std::unique_ptr<QObject>> objetos;
    objetos.swap(estado.Objetos);
    // pop_back destroys the objects from the last stored to the first.
    while (!objetos.empty())
        objetos.pop_back();
}

bool TRegistrosEscopo::Aberto()
{
    return Estado().Profundidade > 0;
}

quint64 TRegistrosEscopo::Geracao()
{
    const TEstadoEscopo& estado = Estado();
    return estado.Profundidade > 0 ? estado.Aberturas : 0;
}

QObject* TRegistrosEscopo::Busca(const QString& chave)
{
    return Estado().PorChave.value(chave, nullptr);
}

void TRegistrosEscopo::Guarda(const QString& chave, std::unique_ptr<QObject> objeto)
{
    TEstadoEscopo& estado = Estado();
    // A repeated key repoints the hash, while the earlier object stays owned by the vector until
    // the scope ends.
    estado.PorChave.insert(chave, objeto.get());
    estado.Objetos.push_back(std::move(objeto));
}

const QVariant* TRegistrosEscopo::BuscaValor(const QString& chave)
{
    const QHash<QString, QVariant>& valores = Estado().Valores;
    const auto lido = valores.constFind(chave);
    // The pointer points into the hash and holds only until its next insertion or clear.
    return lido == valores.constEnd() ? nullptr : &lido.value();
}

void TRegistrosEscopo::GuardaValor(const QString& chave, const QVariant& valor)
{
    Estado().Valores.insert(chave, valor);
}
