#pragma once

#include "custompatch.h"

#include <QVector>

#include <functional>
#include <memory>

using TPatchArray = QVector<TCustomPatch*>;

// Runs the selected corrections one after the other, each in a transaction
// of its own on the default connection. The first that fails is rolled back
// and stops the run: the ones before it stay committed, the ones after it do
// not run. The registry holds one instance of every correction for the whole
// program, in the order the corrections screen lists them.
class TPatchManager final {
public:
    template <class T>
    static void RegistraPatch()
    {
        Registra(std::make_unique<T>());
    }
    static void Registra(std::unique_ptr<TCustomPatch> patch);
    static int PatchCount();
    static TCustomPatch* GetPatch(int index);
    // The registered correction of that number, or nullptr.
    static TCustomPatch* PatchPorId(int id);
    // Empties the registry (tests register their own corrections).
    static void LimpaRegistro();

    void Limpa() { m_selecionados.clear(); }
    void Adiciona(TCustomPatch* patch) { m_selecionados.append(patch); }
    TPatchArray GetPatches() const { return m_selecionados; }
    void Executa();

    std::function<void(int maximo)> OnInicio;
    std::function<void(TCustomPatch* patch)> OnPasso;
    std::function<void(const QString& texto)> OnMensagem;
    std::function<void(TCustomPatch* patch)> OnAntesPatch;
    std::function<void(TCustomPatch* patch)> OnDepoisPatch;

private:
    void ExecutaPatch(TCustomPatch* patch);

    TPatchArray m_selecionados;
};
