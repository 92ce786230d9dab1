// DSA over SHA-1 for the crypto library: 1024-bit keys as DER bytes (PKCS #8 private, X.509 public), signatures as
// r and s in the byte length of the group order.

#include <new>

#include <cryptopp/dsa.h>
#include <cryptopp/filters.h>
#include <cryptopp/gfpcrypt.h>
#include <cryptopp/osrng.h>

#include "lua_host/libraries/crypto/crypto_functions.h"
#include "lua_host/libraries/crypto/hex_integer.h"

namespace orx::crypto
{
namespace
{

constexpr unsigned kModulusBits = 1024;
constexpr unsigned kThoroughValidation = 3;

enum ResultCode
{
    kTooFewArguments = -1,
    kTooManyArguments = -2,
    kBadArgument = -3,
    kKeyGenerationFailed = 3,
    kOutOfMemory = 4,
    kDoesNotVerify = 5,
    kSigningFailed = 6,
    kUnreadableKey = 7,
};

int RefuseKey(lua_State* L, int code, bool withFalse = false)
{
    if (withFalse)
        lua_pushboolean(L, 0);
    else
        lua_pushnil(L);
    lua_pushinteger(L, code);
    return 2;
}

// Reads a key from its DER bytes; false when they do not hold one that can be used without a crash.
template <class Key>
bool LoadKey(const char* bytes, std::size_t size, Key& key)
{
    try
    {
        CryptoPP::StringSource source(reinterpret_cast<const CryptoPP::byte*>(bytes), size, true);
        key.Load(source);
        return key.Validate(CryptoPP::NullRNG(), 0);
    }
    catch (const CryptoPP::Exception&)
    {
        return false;
    }
}

} // namespace

// crypto.generateDSAKeys(): private key, public key; or nil and 3 (generation or validation failed) or 4 (memory).
int GenerateDsaKeys(lua_State* L)
{
    std::string privateBytes;
    std::string publicBytes;
    try
    {
        CryptoPP::AutoSeededRandomPool random;
        CryptoPP::DSA::PrivateKey privateKey;
        privateKey.GenerateRandomWithKeySize(random, kModulusBits);
        CryptoPP::DSA::PublicKey publicKey;
        privateKey.MakePublicKey(publicKey);
        if (!privateKey.Validate(random, kThoroughValidation) || !publicKey.Validate(random, kThoroughValidation))
            return RefuseKey(L, kKeyGenerationFailed);
        CryptoPP::StringSink privateSink(privateBytes);
        privateKey.Save(privateSink);
        CryptoPP::StringSink publicSink(publicBytes);
        publicKey.Save(publicSink);
    }
    catch (const std::bad_alloc&)
    {
        return RefuseKey(L, kOutOfMemory);
    }
    catch (const CryptoPP::Exception&)
    {
        return RefuseKey(L, kKeyGenerationFailed);
    }
    lua_pushlstring(L, privateBytes.data(), privateBytes.size());
    lua_pushlstring(L, publicBytes.data(), publicBytes.size());
    return 2;
}

// crypto.dsaSignMessage(message, privateKey [, seed]): the signature, or nil and a result code.
// The nonce is derived from the key and the message (RFC 6979), never from a small seed, so the same key and
// message always give the same signature; the seed argument is accepted for compatibility and not used.
int DsaSignMessage(lua_State* L)
{
    const int arguments = lua_gettop(L);
    if (arguments < 2)
        return RefuseKey(L, kTooFewArguments);
    if (arguments > 3)
        return RefuseKey(L, kTooManyArguments);
    std::size_t messageSize = 0;
    std::size_t keySize = 0;
    const char* message = ArgumentText(L, 1, &messageSize);
    const char* keyBytes = ArgumentText(L, 2, &keySize);
    if (message == nullptr || keyBytes == nullptr)
        return RefuseKey(L, kBadArgument);

    std::string signature;
    try
    {
        CryptoPP::DSA::PrivateKey key;
        if (!LoadKey(keyBytes, keySize, key))
            return RefuseKey(L, kUnreadableKey);
        const auto& group = key.GetGroupParameters();
        CryptoPP::DSA_RFC6979<CryptoPP::SHA1>::PrivateKey deterministicKey;
        deterministicKey.Initialize(group.GetModulus(), group.GetSubgroupOrder(), group.GetSubgroupGenerator(),
                                    key.GetPrivateExponent());
        CryptoPP::DSA_RFC6979<CryptoPP::SHA1>::Signer signer(deterministicKey);
        signature.resize(signer.MaxSignatureLength());
        // A deterministic signer draws nothing from the generator.
        signature.resize(signer.SignMessage(CryptoPP::NullRNG(), reinterpret_cast<const CryptoPP::byte*>(message),
                                            messageSize, reinterpret_cast<CryptoPP::byte*>(signature.data())));
    }
    catch (const std::bad_alloc&)
    {
        return RefuseKey(L, kOutOfMemory);
    }
    catch (const CryptoPP::Exception&)
    {
        return RefuseKey(L, kSigningFailed);
    }
    lua_pushlstring(L, signature.data(), signature.size());
    return 1;
}

// crypto.dsaCheckSignature(message, signature, publicKey): true, or false and a result code.
int DsaCheckSignature(lua_State* L)
{
    const int arguments = lua_gettop(L);
    if (arguments < 3)
        return RefuseKey(L, kTooFewArguments, true);
    if (arguments > 3)
        return RefuseKey(L, kTooManyArguments, true);
    std::size_t messageSize = 0;
    std::size_t signatureSize = 0;
    std::size_t keySize = 0;
    const char* message = ArgumentText(L, 1, &messageSize);
    const char* signature = ArgumentText(L, 2, &signatureSize);
    const char* keyBytes = ArgumentText(L, 3, &keySize);
    if (message == nullptr || signature == nullptr || keyBytes == nullptr)
        return RefuseKey(L, kBadArgument, true);

    bool valid = false;
    try
    {
        CryptoPP::DSA::PublicKey key;
        if (!LoadKey(keyBytes, keySize, key))
            return RefuseKey(L, kUnreadableKey, true);
        CryptoPP::DSA::Verifier verifier(key);
        // The message followed by the signature, checked with the signature at the end.
        std::string signedMessage(message, messageSize);
        signedMessage.append(signature, signatureSize);
        CryptoPP::StringSource(signedMessage, true,
                               new CryptoPP::SignatureVerificationFilter(
                                   verifier,
                                   new CryptoPP::ArraySink(reinterpret_cast<CryptoPP::byte*>(&valid), sizeof valid),
                                   CryptoPP::SignatureVerificationFilter::SIGNATURE_AT_END |
                                       CryptoPP::SignatureVerificationFilter::PUT_RESULT));
    }
    catch (const std::bad_alloc&)
    {
        return RefuseKey(L, kOutOfMemory, true);
    }
    catch (const CryptoPP::Exception&)
    {
        valid = false;
    }
    if (!valid)
        return RefuseKey(L, kDoesNotVerify, true);
    lua_pushboolean(L, 1);
    return 1;
}

} // namespace orx::crypto
